#pragma once

#include "lumarc/engine/frame_access.h"
#include "lumarc/engine/playback.h"

#include <QSignalSpy>
#include <QStringList>

namespace workbenchtests {

// Plays `lines` to the end and answers the final results; none when the run would not start
// or did not finish within a minute.
inline QList<workbench::ActionResult> playToEnd(workbench::Playback& playback,
                                                const QStringList& lines,
                                                workbench::FrameAccess access = {}) {
    playback.setFrameAccess(std::move(access));
    QSignalSpy done(&playback, &workbench::Playback::finished);
    if (!playback.start(lines) || !done.wait(60000))
        return {};
    return done.first().first().value<QList<workbench::ActionResult>>();
}

// One "name:outcome:value" text per result, for comparing a run with its expected table.
inline QStringList outcomeTexts(const QList<workbench::ActionResult>& results) {
    QStringList texts;
    for (const workbench::ActionResult& r : results)
        texts << QStringLiteral("%1:%2:%3").arg(r.action.name).arg(int(r.outcome)).arg(r.value);
    return texts;
}

} // namespace workbenchtests
