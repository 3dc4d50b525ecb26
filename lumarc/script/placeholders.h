#pragma once

#include "lumarc/profile/profile_store.h"

#include <QString>

#include <functional>

namespace workbench {

// The profile's values as playback sees them at one action, and the random choice of an
// alternate user name (an index below the given count).
struct ProfileSource {
    profile::CompanyProfile profile;
    std::function<int(int)> randomBelow;
};

// The value of one placeholder such as "【公司名称】": 用户名 gives a random alternate name
// (empty without names), every other profile field its text (profile::fieldValue: the
// English texts, 国际区号 from the area code), and any other name the placeholder itself,
// so it stays in the value.
QString lookupProfileValue(const QString& placeholder, const ProfileSource& source);

// Replaces every "【…】" in the value (the shortest text from 【 to the next 】). Each
// distinct placeholder is looked up once, so a name used twice gets the same choice, and
// inserted profile texts are never scanned again.
QString expandPlaceholders(const QString& value, const ProfileSource& source);

} // namespace workbench
