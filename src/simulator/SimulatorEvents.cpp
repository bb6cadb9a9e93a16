// The build output of a deployment, GET /v3/deployments/{idOrUrl}/events: a build script made up
// from the deployment (its repository, branch, outcome) whose events come due one after another
// over the build, so a running build's log grows as the clock moves.

#include "simulator/ApiSimulator.h"
#include "simulator/SimulatorDetail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace quorvane::simulator {
namespace {

struct ScriptLine
{
    QLatin1StringView type;
    QString text;
    // The event's level, where the service gives one; the eslint warning below has none.
    QLatin1StringView level{};
};

const QLatin1StringView commandType{"command"};
const QLatin1StringView stdoutType{"stdout"};
const QLatin1StringView stderrType{"stderr"};
const QLatin1StringView exitType{"exit"};
const QLatin1StringView delimiterType{"delimiter"};
const QLatin1StringView stateType{"deployment-state"};

// Stands in a generated line for a byte that is not UTF-8; JSON writes it as \u0001.
const QChar badByteMarker{u'\x01'};

// A finished deployment without a lifecycle built for this long before it was done.
constexpr qint64 assumedBuildMs = 38'000;
constexpr qint64 assumedQueueMs = 1'500;

// ANSI colours as the build tools print them on a terminal, which the build machine pretends to be.
QString green(const QString& s)
{
    return u"\x1b[32m"_s + s + u"\x1b[39m"_s;
}
QString yellow(const QString& s)
{
    return u"\x1b[33m"_s + s + u"\x1b[39m"_s;
}
QString bold(const QString& s)
{
    return u"\x1b[1m"_s + s + u"\x1b[22m"_s;
}

// The lines before the extra output, the extra output's line generator, and the lines after.
struct Script
{
    QList<ScriptLine> head;
    int extra = 0; // generated route lines between head and tail
    int extraWidth = 0;
    bool badByte = false;
    QList<ScriptLine> tail;

    [[nodiscard]] int size() const { return int(head.size()) + extra + int(tail.size()); }

    [[nodiscard]] ScriptLine at(int k) const
    {
        if (k < head.size())
            return head.at(k);
        k -= int(head.size());
        if (k < extra) {
            QString text = u"\u251c \u25cb /docs/section-%1/page-%2"_s.arg(k / 50).arg(k % 50, 2, 10, QChar(u'0')) +
                           u"                     %1 kB        %2 kB"_s.arg(1 + k % 9).arg(87 + k % 13);
            // The marker is written as the byte 0xFF once the body is made.
            if (badByte)
                text.insert(4, badByteMarker);
            if (text.size() < extraWidth) {
                const QString filler = u" lorem-ipsum-%1"_s.arg(k);
                while (text.size() < extraWidth)
                    text += filler;
                text.truncate(extraWidth);
            }
            return {stdoutType, text};
        }
        return tail.at(k - extra);
    }
};

} // namespace

void ApiSimulator::setBuildLogLines(const QString& uid, int extraLines)
{
    m_logLines.insert(uid, std::max(extraLines, 0));
}

void ApiSimulator::setBuildLogLineShape(const QString& uid, int lineWidth, bool badByte)
{
    m_logLineShape.insert(uid, {std::max(lineWidth, 0), badByte});
}

ApiSimulator::Answer ApiSimulator::deploymentEvents(const QString& account, const QString& idOrUrl,
                                                    const QString& query)
{
    const QUrlQuery q(query);
    const auto notFound = [] { return envelope(404, u"not_found"_s, u"Deployment not found"_s); };
    const Deployment* found = nullptr;
    for (const Deployment& d : m_deployments) {
        const QString host = d.spec.url.value_or(QString());
        if ((d.uid == idOrUrl || (!host.isEmpty() && host == idOrUrl)) && d.spec.account == account) {
            found = &d;
            break;
        }
    }
    if (!found)
        return notFound();

    // The query as the service reads it; a value of the wrong form is a bad request.
    const QString direction = q.queryItemValue(u"direction"_s);
    if (!direction.isEmpty() && direction != "forward"_L1 && direction != "backward"_L1)
        return envelope(400, u"bad_request"_s,
                        u"Invalid request: `direction` should be equal to one of the allowed values \"backward, forward\"."_s);
    const auto number = [&](const QString& key, qint64 fallback) -> std::optional<qint64> {
        if (!q.hasQueryItem(key))
            return fallback;
        bool ok = false;
        const qint64 v = q.queryItemValue(key).toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    };
    const std::optional<qint64> limit = number(u"limit"_s, 100);
    const std::optional<qint64> since = number(u"since"_s, std::numeric_limits<qint64>::min());
    const std::optional<qint64> until = number(u"until"_s, std::numeric_limits<qint64>::max());
    if (!limit || *limit == 0 || *limit < -1 || !since || !until)
        return envelope(400, u"bad_request"_s, u"Invalid request: `limit`, `since` and `until` should be numbers."_s);

    const Deployment& d = *found;
    const QString finalState = d.fixedState ? *d.fixedState
                               : d.spec.lifecycle ? d.spec.lifecycle->finalState
                                                  : d.spec.state;
    const bool fails = finalState == "ERROR"_L1;
    const QString name = d.spec.name;
    const GitMeta git = d.spec.git.value_or(GitMeta{});
    const QString sha7 = git.sha.left(7);

    Script script;
    script.head = {
        {delimiterType, QString()},
        {stdoutType, u"Running build in Washington, D.C., USA (East) \u2013 iad1"_s},
        {stdoutType, u"Build machine configuration: 2 cores, 8 GB"_s},
    };
    if (d.spec.git) {
        script.head.append({stdoutType, u"Cloning github.com/%1/%2 (Branch: %3, Commit: %4)"_s.arg(
                                            detail::orFallback(git.org, u"acme"_s), detail::orFallback(git.repo, name),
                                            git.ref, sha7)});
        script.head.append({stdoutType, u"Cloning completed: 412.118ms"_s});
    }
    script.head += QList<ScriptLine>{
        {stdoutType, u"Restored build cache from previous deployment (7Qx2vZkJc1pR3m)"_s},
        {stdoutType, u"Running \"vercel build\""_s},
        {stdoutType, u"Vercel CLI 37.4.2"_s},
        {commandType, u"Running \"install\" command: `npm install`..."_s},
        {stderrType, yellow(u"npm warn"_s) + u" deprecated inflight@1.0.6: This module is not supported, and leaks memory. Do not use it."_s,
         "warning"_L1},
        {stderrType, yellow(u"npm warn"_s) + u" deprecated glob@7.2.3: Glob versions prior to v9 are no longer supported"_s,
         "warning"_L1},
        {stdoutType, QString()},
        {stdoutType, u"added 312 packages, and audited 313 packages in 9s"_s},
        {stdoutType, QString()},
        {stdoutType, u"142 packages are looking for funding\n  run `npm fund` for details"_s},
        {stdoutType, QString()},
        {stdoutType, u"found "_s + bold(green(u"0"_s)) + u" vulnerabilities"_s},
        {stdoutType, u"Detected Next.js version: 14.2.5"_s},
        {commandType, u"Running \"npm run build\""_s},
        {stdoutType, QString()},
        {stdoutType, u"> %1@0.1.0 build\n> next build"_s.arg(name)},
        {stdoutType, QString()},
        {stdoutType, u"  "_s + bold(u"\u25b2 Next.js 14.2.5"_s)},
        {stdoutType, QString()},
        // A progress line redrawn in place: only its last state is the line.
        {stdoutType, u"   Creating an optimized production build ...\r   Creating an optimized production build ..."_s},
    };
    if (fails) {
        script.tail = {
            {stderrType, u"Failed to compile."_s, "error"_L1},
            {stderrType, QString()},
            {stderrType, u"./src/app/page.tsx:12:7"_s},
            {stderrType, u"Type error: Property 'title' does not exist on type 'Props'."_s, "error"_L1},
            {stderrType, QString()},
            {stderrType, u"  10 | export default function Page({ params }: Props) {\n  11 |   return (\n> 12 |     <h1>{params.title}</h1>\n     |       ^"_s},
            {stderrType, u"Next.js build worker exited with code: 1 and signal: null"_s},
            {exitType, u"Error: Command \"npm run build\" exited with 1"_s},
            {stateType, QString()},
        };
    } else {
        script.tail = {
            {stdoutType, u" "_s + green(u"\u2713"_s) + u" Compiled successfully"_s},
            {stdoutType, u"   Linting and checking validity of types ..."_s},
            {stderrType, u" "_s + yellow(u"\u26a0"_s) + u" Unused '@next/next/no-img-element' rule in .eslintrc.json"_s},
            {stdoutType, u"   Collecting page data ..."_s},
            {stdoutType, u"   Generating static pages (0/8) ...\r   Generating static pages (8/8)"_s},
            {stdoutType, u"   Finalizing page optimization ..."_s},
            {stdoutType, QString()},
            {stdoutType, u"Route (app)                              Size     First Load JS\n\u250c \u25cb /                                    5.2 kB         92.1 kB\n\u2514 \u25cb /_not-found                          871 B          87.8 kB"_s},
            {stdoutType, u"Build Completed in /vercel/output [42s]"_s},
            {stdoutType, u"Deploying outputs..."_s},
            {stdoutType, u"Deployment completed"_s},
            {stateType, QString()},
        };
    }
    script.extra = m_logLines.value(d.uid, 0);
    std::tie(script.extraWidth, script.badByte) = m_logLineShape.value(d.uid, {0, false});
    if (script.extra > 0)
        script.head.append({stdoutType, u"Route (pages)                            Size     First Load JS"_s});

    // Spread over the build: from the end of the queue to the end of building.
    qint64 start = d.spec.created + assumedQueueMs;
    qint64 duration = assumedBuildMs;
    if (const auto& lc = d.spec.lifecycle) {
        start = d.spec.created + lc->queuedMs;
        duration = std::max<qint64>(lc->buildingMs, 1);
    }
    const int total = script.size();
    const auto createdAt = [&](int k) { return start + (qint64(k) + 1) * duration / (qint64(total) + 1); };
    // Only what has happened: a running build's log ends now; a canceled one where it stopped.
    qint64 cutoff = m_now;
    // One that was added finished has its whole log, however recently it was created.
    if (!d.spec.lifecycle && !detail::isInProgress(d.spec.state))
        cutoff = std::numeric_limits<qint64>::max();
    // A canceled build stops where it was; one set to its end otherwise has written all of it.
    if (d.fixedState && *d.fixedState == "CANCELED"_L1)
        cutoff = std::min(cutoff, d.stateChangedAt);
    else if (d.fixedState && !detail::isInProgress(*d.fixedState))
        cutoff = std::numeric_limits<qint64>::max();

    // The events are in time order, so the range is found by bisection, not by a scan.
    const auto firstWhere = [&](auto pred) {
        int lo = 0, hi = total;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (pred(createdAt(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const int from = firstWhere([&](qint64 t) { return t >= *since; });
    const int to = firstWhere([&](qint64 t) { return t > std::min(*until, cutoff); });
    int first = from;
    int last = std::max(from, to); // exclusive
    const bool backward = direction == "backward"_L1;
    if (*limit > 0 && last - first > *limit) {
        if (backward)
            first = last - int(*limit);
        else
            last = first + int(*limit);
    }

    const QString buildId = u"bld_"_s + d.uid.mid(4, 9).toLower();
    const auto eventJson = [&](int k) {
        const ScriptLine line = script.at(k);
        const qint64 t = createdAt(k);
        QJsonObject info{{u"type"_s, u"build"_s}, {u"name"_s, buildId}, {u"entrypoint"_s, u"."_s}};
        if (line.type == stateType)
            info.insert(u"readyState"_s, finalState);
        const QJsonObject payload{
            {u"deploymentId"_s, d.uid},
            {u"info"_s, info},
            {u"text"_s, line.text},
            {u"id"_s, u"%1_%2"_s.arg(buildId).arg(k, 6, 10, QChar(u'0'))},
            {u"date"_s, t},
            {u"serial"_s, u"%1:%2"_s.arg(t).arg(k, 8, 10, QChar(u'0'))},
            {u"created"_s, t},
        };
        QJsonObject event{{u"type"_s, QString(line.type)}, {u"created"_s, t}, {u"payload"_s, payload}};
        if (!line.level.isEmpty())
            event.insert(u"level"_s, QString(line.level));
        return event;
    };
    QJsonArray events;
    if (backward) {
        for (int k = last - 1; k >= first; --k)
            events.append(eventJson(k));
    } else {
        for (int k = first; k < last; ++k)
            events.append(eventJson(k));
    }
    Answer a;
    a.rawBody = QJsonDocument(events).toJson(QJsonDocument::Compact);
    if (script.badByte)
        a.rawBody.replace("\\u0001", "\xff");
    a.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    return a;
}

} // namespace quorvane::simulator
