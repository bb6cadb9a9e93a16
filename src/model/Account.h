#pragma once

#include "model/Deployment.h"

#include <QHashFunctions>
#include <QMetaType>

namespace quorvane {

// The signed-in account. Views read it through the properties; an absent text reads as empty.
struct User
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString name READ nameText CONSTANT)
    Q_PROPERTY(QString username READ usernameText CONSTANT)

public:
    QString id;
    QString email;
    std::optional<QString> name;
    std::optional<QString> username;

    [[nodiscard]] QString nameText() const { return name.value_or(QString()); }
    [[nodiscard]] QString usernameText() const { return username.value_or(QString()); }

    bool operator==(const User&) const = default;

    static User decode(ObjectReader& reader);
};

struct Team
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString slug MEMBER slug CONSTANT)
    Q_PROPERTY(QString name READ nameText CONSTANT)
    Q_PROPERTY(bool limited MEMBER limited CONSTANT)

public:
    QString id; // sent as "teamId"
    QString slug;
    std::optional<QString> name;
    // Listed in the service's limited form: the token may not act for this team (two-factor
    // authentication not met, or a token scoped elsewhere), so requests on its behalf are refused.
    bool limited = false;

    [[nodiscard]] QString nameText() const { return name.value_or(QString()); }

    bool operator==(const Team&) const = default;

    static Team decode(ObjectReader& reader);
};

// Summary of a recent deployment inside a project; its state ("state", else "readyState") stays the
// raw text.
struct LatestDeployment
{
    QString id;
    std::optional<qint64> createdAt;
    std::optional<QString> state;

    bool operator==(const LatestDeployment&) const = default;

    static LatestDeployment decode(ObjectReader& reader);
};

struct Project
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString framework READ frameworkText CONSTANT)

public:
    QString id; // sent as "projectId"
    QString name;
    std::optional<QString> framework;
    std::optional<QList<LatestDeployment>> latestDeployments;
    std::optional<qint64> updatedAt;

    [[nodiscard]] QString frameworkText() const { return framework.value_or(QString()); }

    bool operator==(const Project&) const = default;

    static Project decode(ObjectReader& reader);
};

// Projects are identified by id alone, while equality compares every field.
inline size_t qHash(const Project& project, size_t seed = 0) noexcept
{
    return ::qHash(project.id, seed);
}

inline size_t qHash(const Team& team, size_t seed = 0) noexcept
{
    return ::qHash(team.id, seed);
}

struct UserResponse
{
    User user;

    static Decoded<UserResponse> fromJson(const QByteArray& body);
};

struct TeamsResponse
{
    QList<Team> teams;
    std::optional<Pagination> pagination;

    // A page longer than maxItems is cut to it.
    static Decoded<TeamsResponse> fromJson(const QByteArray& body, qsizetype maxItems = unlimitedItems);
};

struct ProjectsResponse
{
    QList<Project> projects;
    std::optional<Pagination> pagination;

    // A page longer than maxItems is cut to it; only the first page of projects is ever read.
    static Decoded<ProjectsResponse> fromJson(const QByteArray& body, qsizetype maxItems = unlimitedItems);
};

} // namespace quorvane
