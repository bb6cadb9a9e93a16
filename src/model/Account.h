#pragma once

#include "model/Deployment.h"

#include <QHashFunctions>

namespace quorvane {

// The signed-in account.
struct User
{
    QString id;
    QString email;
    std::optional<QString> name;
    std::optional<QString> username;

    static User decode(ObjectReader& reader);
};

struct Team
{
    QString id; // sent as "teamId"
    QString slug;
    std::optional<QString> name;

    bool operator==(const Team&) const = default;

    static Team decode(ObjectReader& reader);
};

// Summary of a recent deployment inside a project; its state stays the raw text.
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
    QString id; // sent as "projectId"
    QString name;
    std::optional<QString> framework;
    std::optional<QList<LatestDeployment>> latestDeployments;
    std::optional<qint64> updatedAt;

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

    static Decoded<TeamsResponse> fromJson(const QByteArray& body);
};

struct ProjectsResponse
{
    QList<Project> projects;
    std::optional<Pagination> pagination;

    static Decoded<ProjectsResponse> fromJson(const QByteArray& body);
};

} // namespace quorvane
