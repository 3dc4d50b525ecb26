#pragma once

#include "lumarc/engine/page_bridge.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace workbench {

// How much a form looks like the one that holds the registration, and why.
struct FormScore {
    QString key;
    int score = 0;
    QStringList reasons; // "+3 button: 免费注册", "-3 link: 忘记密码", …
};

// Each form of the page (the fields outside any form making one more), in the order of their
// first fields, with its score: above zero for what a sign-up form shows (two password boxes
// or a new-password one, register words in its heading, buttons or attributes, a link for
// those who already have an account), below zero for a login form (login words, 忘记密码,
// 记住我, a link inviting to register), a search box or a newsletter form.
QList<FormScore> scoreForms(const QList<platform::FormField>& fields);

} // namespace workbench
