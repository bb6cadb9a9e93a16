#pragma once

#include "model/Deployment.h"
#include "model/JsonReader.h"

#include <QList>
#include <QString>

namespace quorvane {

// One event of a deployment's build output (GET /v3/deployments/{id}/events). The service sends
// each either wrapped ({type, created, payload: {text, id, date, serial, ...}}) or flat, with the
// payload's keys beside type and created; both read the same.
struct BuildEvent
{
    QString type; // "command", "stdout", "stderr", "exit", "delimiter", "deployment-state", ...
    QString text;
    QString id;     // empty when the service sent none
    QString serial; // sorts the events of one moment; empty when absent
    qint64 created = 0; // ms since the epoch; the key that since and until compare
    QString readyState; // payload.info.readyState of a deployment-state event
    QString level;      // "error" or "warning" where the service says; empty otherwise

    bool operator==(const BuildEvent&) const = default;

    // The array of events; null, as the service may answer for a deployment with no build yet,
    // is no events. Null elements are skipped; any other element that is not a well-formed event
    // fails the whole body. An ill-formed UTF-8 sequence reads as one U+FFFD (the body is repaired
    // before the JSON reader sees it, which would refuse it whole). Past maxItems elements (the
    // limit asked for) the rest are left out.
    static Decoded<QList<BuildEvent>> listFromJson(QByteArray body, qsizetype maxItems = unlimitedItems);
};

// How a line of the build log shows.
enum class BuildLogLineKind { Command, Output, Error, Note, Warning };

struct BuildLogLine
{
    QString text;
    BuildLogLineKind kind = BuildLogLineKind::Output;
    // Characters of the line that were let go after text, to keep the log within its bounds.
    qsizetype cutChars = 0;
    bool operator==(const BuildLogLine&) const = default;
};

namespace buildlog {

// The kind of line an event shows as, by its type and level; none for events that are not part of
// the build's output (runtime requests, metrics, reports) or carry nothing to read. A stderr event
// without a level is an error, unless its line reads as a warning (see linesOf).
std::optional<BuildLogLineKind> kindOf(const BuildEvent& event);
// The event's text as plain lines: colour and cursor escapes removed, a carriage return keeps only
// what was written after it (a progress bar's last state), other control characters dropped.
QList<BuildLogLine> linesOf(const BuildEvent& event);
// The text with terminal escape sequences and control characters (but tabs) removed.
QString plainText(QStringView text);

} // namespace buildlog

} // namespace quorvane
