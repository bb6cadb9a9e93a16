#include "model/Deployment.h"

#include "model/DisplayText.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

std::optional<DeploymentState> stateFromValue(const QJsonValue& value)
{
    return value.isString() ? deploymentStateFromRaw(value.toString()) : std::nullopt;
}

// An unknown or missing state must not fail a page. The service may leave out "state"
// while always sending "readyState" with the same strings; that is used only when
// "state" itself is absent or null. The same raw text tells a deleted item.
QJsonValue rawState(const ObjectReader& reader)
{
    const QJsonValue state = reader.raw("state"_L1);
    return state.isUndefined() || state.isNull() ? reader.raw("readyState"_L1) : state;
}

DeploymentState decodeState(const ObjectReader& reader)
{
    return stateFromValue(rawState(reader)).value_or(DeploymentState::Queued);
}

// The service has sent both a boolean and a number here.
std::optional<bool> decodeAliasAssigned(const ObjectReader& reader)
{
    const QJsonValue value = reader.raw("aliasAssigned"_L1);
    if (value.isBool())
        return value.toBool();
    if (const auto integer = asInteger(value))
        return *integer > 0;
    return std::nullopt;
}

// A commit message is only ever shown, its first lines at most.
constexpr qsizetype maxCommitMessage = 4'000;

DeploymentMeta decodeMeta(ObjectReader& reader)
{
    DeploymentMeta meta;
    meta.githubCommitSha = displaytext::optionalOneLine(reader.optionalString("githubCommitSha"_L1));
    meta.githubCommitMessage = reader.optionalString("githubCommitMessage"_L1);
    if (meta.githubCommitMessage)
        meta.githubCommitMessage =
            displaytext::bounded(displaytext::lines(*meta.githubCommitMessage), maxCommitMessage);
    meta.githubCommitRef = displaytext::optionalOneLine(reader.optionalString("githubCommitRef"_L1));
    meta.githubRepo = displaytext::optionalOneLine(reader.optionalString("githubRepo"_L1));
    meta.githubOrg = displaytext::optionalOneLine(reader.optionalString("githubOrg"_L1));
    return meta;
}

DeploymentCreator decodeCreator(ObjectReader& reader)
{
    DeploymentCreator creator;
    creator.uid = reader.optionalString("uid"_L1);
    creator.username = displaytext::optionalOneLine(reader.optionalString("username"_L1));
    creator.email = reader.optionalString("email"_L1);
    return creator;
}

} // namespace

QString rawString(DeploymentState state)
{
    return stateInfo(state).raw;
}

std::optional<DeploymentState> deploymentStateFromRaw(QStringView raw)
{
    for (const DeploymentStateInfo& row : deploymentStates) {
        if (raw == row.raw)
            return row.state;
    }
    return std::nullopt;
}

bool Deployment::isLiveProduction() const
{
    return target == u"production"_s && state == DeploymentState::Ready && aliasAssigned.value_or(false);
}

Deployment Deployment::decode(ObjectReader& reader)
{
    Deployment d;
    d.uid = reader.requiredString("uid"_L1);
    // Shown everywhere, so made safe where it enters; a real name (lower-case letters, digits,
    // dots, dashes) is left as it is, so a redeploy still names the same project.
    d.name = displaytext::oneLine(reader.requiredString("name"_L1));
    d.url = reader.optionalString("url"_L1).value_or(QString());
    d.created = reader.requiredInteger("created"_L1);
    d.state = decodeState(reader);
    d.target = reader.optionalString("target"_L1);
    d.meta = reader.optionalObject("meta"_L1, decodeMeta);
    d.creator = reader.optionalObject("creator"_L1, decodeCreator);
    d.inspectorUrl = reader.optionalString("inspectorUrl"_L1);
    d.aliasAssigned = decodeAliasAssigned(reader);
    return d;
}

Pagination Pagination::decode(ObjectReader& reader)
{
    Pagination p;
    p.count = reader.requiredInteger("count"_L1);
    p.next = reader.optionalInteger("next"_L1);
    p.prev = reader.optionalInteger("prev"_L1);
    return p;
}

Decoded<DeploymentsResponse> DeploymentsResponse::fromJson(const QByteArray& body, qsizetype maxItems)
{
    // A deleted item must still be well formed: the page decodes whole or fails whole.
    bool cut = false;
    auto page = decodePage(
        body, "deployments"_L1,
        [](ObjectReader& reader) {
            const bool deleted = rawState(reader) == QJsonValue(QString(deletedRawState));
            return std::pair(Deployment::decode(reader), deleted);
        },
        maxItems, &cut);
    if (!page)
        return unexpected(page.error());
    DeploymentsResponse response;
    response.deployments.reserve(page->first.size());
    for (auto& [deployment, deleted] : page->first)
        (deleted ? response.deleted : response.deployments).append(std::move(deployment));
    response.pagination = page->second;
    // The service's cursor is the creation time of a page's last item, and the next page holds
    // what was created before it. Cut short, the page ends earlier, and so does its cursor.
    if (cut && !page->first.isEmpty()) {
        if (!response.pagination)
            response.pagination = Pagination{};
        response.pagination->next = page->first.constLast().first.created;
    }
    return response;
}

} // namespace quorvane
