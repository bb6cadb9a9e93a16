#pragma once

#include "model/DeploymentState.h"
#include "model/JsonReader.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <limits>
#include <optional>

namespace quorvane {

// The service's raw string of a state, e.g. "BUILDING".
[[nodiscard]] QString rawString(DeploymentState state);
// The raw state of a deployment that no longer exists; not one of the seven.
inline constexpr QLatin1StringView deletedRawState{"DELETED"};

inline size_t qHash(DeploymentState state, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(state), seed);
}

// Git metadata of the deployed commit.
struct DeploymentMeta
{
    std::optional<QString> githubCommitSha;
    std::optional<QString> githubCommitMessage;
    std::optional<QString> githubCommitRef;
    std::optional<QString> githubRepo;
    std::optional<QString> githubOrg;

    bool operator==(const DeploymentMeta&) const = default;
};

struct DeploymentCreator
{
    std::optional<QString> uid;
    std::optional<QString> username;
    std::optional<QString> email;

    bool operator==(const DeploymentCreator&) const = default;
};

struct Deployment
{
    Q_GADGET
    Q_PROPERTY(QString uid MEMBER uid CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(qint64 created MEMBER created CONSTANT)
    // The service's raw text, e.g. "READY".
    Q_PROPERTY(QString state READ stateText CONSTANT)
    Q_PROPERTY(QString target READ targetText CONSTANT)
    Q_PROPERTY(QString commitMessage READ commitMessage CONSTANT)
    Q_PROPERTY(QString commitSha READ commitSha CONSTANT)
    Q_PROPERTY(QString branch READ branch CONSTANT)
    Q_PROPERTY(QString repository READ repository CONSTANT)
    Q_PROPERTY(QString repositoryOwner READ repositoryOwner CONSTANT)
    Q_PROPERTY(QString creatorName READ creatorName CONSTANT)
    Q_PROPERTY(QString inspectorUrl READ inspectorUrlText CONSTANT)
    Q_PROPERTY(bool isLiveProduction READ isLiveProduction CONSTANT)

public:
    QString uid;
    QString name;
    QString url;        // host name without scheme; empty when the service sent none
    qint64 created = 0; // milliseconds since the Unix epoch
    DeploymentState state = DeploymentState::Queued;
    std::optional<QString> target; // "production", or none for a preview
    std::optional<DeploymentMeta> meta;
    std::optional<DeploymentCreator> creator;
    std::optional<QString> inspectorUrl;
    std::optional<bool> aliasAssigned;

    bool operator==(const Deployment&) const = default;

    // The deployment that currently serves its project's production domain.
    [[nodiscard]] bool isLiveProduction() const;
    // For views: absent texts read as empty.
    [[nodiscard]] QString stateText() const { return rawString(state); }
    [[nodiscard]] QString targetText() const { return target.value_or(QString()); }
    [[nodiscard]] QString commitMessage() const { return metaText(&DeploymentMeta::githubCommitMessage); }
    [[nodiscard]] QString commitSha() const { return metaText(&DeploymentMeta::githubCommitSha); }
    [[nodiscard]] QString branch() const { return metaText(&DeploymentMeta::githubCommitRef); }
    [[nodiscard]] QString repository() const { return metaText(&DeploymentMeta::githubRepo); }
    [[nodiscard]] QString repositoryOwner() const { return metaText(&DeploymentMeta::githubOrg); }
    [[nodiscard]] QString creatorName() const
    {
        return creator ? creator->username.value_or(QString()) : QString();
    }
    [[nodiscard]] QString inspectorUrlText() const { return inspectorUrl.value_or(QString()); }

    // created as seconds since the Unix epoch.
    [[nodiscard]] double createdSeconds() const { return static_cast<double>(created) / 1000.0; }

    static Deployment decode(ObjectReader& reader);

private:
    [[nodiscard]] QString metaText(std::optional<QString> DeploymentMeta::*field) const
    {
        return meta ? (*meta.*field).value_or(QString()) : QString();
    }
};

// Paging cursor of a list response.
struct Pagination
{
    qint64 count = 0;
    std::optional<qint64> next; // cursor of the next older page, sent back as "until"
    std::optional<qint64> prev;

    bool operator==(const Pagination&) const = default;

    static Pagination decode(ObjectReader& reader);
};

// The most items a page may have when no limit was asked for.
inline constexpr qsizetype unlimitedItems = std::numeric_limits<qsizetype>::max();

// A list under listKey and an optional pagination: the shape of every list the service sends.
// Items past maxItems are left out before they are decoded (a page longer than was asked for is
// cut to what was asked for); cut, when given, says whether that happened.
template <class F>
auto decodePage(const QByteArray& body, QLatin1StringView listKey, F decodeElement,
                qsizetype maxItems = unlimitedItems, bool* cut = nullptr)
{
    using Element = decltype(decodeElement(std::declval<ObjectReader&>()));
    using Page = std::pair<QList<Element>, std::optional<Pagination>>;
    auto object = ObjectReader::parseObject(body);
    if (!object)
        return Decoded<Page>(unexpected(object.error()));
    const bool wasCut = cutArray(*object, listKey, maxItems);
    if (cut)
        *cut = wasCut;
    return decodeObject(*object, [&](ObjectReader& reader) {
        Page page;
        page.first = reader.requiredArray(listKey, decodeElement);
        page.second = reader.optionalObject(QLatin1StringView("pagination"), &Pagination::decode);
        return page;
    });
}

struct DeploymentsResponse
{
    // Every item but the deleted ones, in the order the service sent them.
    QList<Deployment> deployments;
    std::optional<Pagination> pagination;
    // Items the service reports as "DELETED": they no longer exist, so they are no list entry and
    // no unfinished build; they are kept apart so a list can drop what it still shows of them.
    QList<Deployment> deleted;

    bool operator==(const DeploymentsResponse&) const = default;

    // maxItems: the limit the page was asked for. A longer page is cut to it, and its cursor then
    // continues after the last item kept, so the items cut off come with the next older page.
    static Decoded<DeploymentsResponse> fromJson(const QByteArray& body, qsizetype maxItems = unlimitedItems);
};

} // namespace quorvane
