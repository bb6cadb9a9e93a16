#include "model/Account.h"

#include "model/DisplayText.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

User User::decode(ObjectReader& reader)
{
    User user;
    user.id = reader.requiredString("id"_L1);
    user.email = reader.requiredString("email"_L1);
    user.name = displaytext::optionalOneLine(reader.optionalString("name"_L1));
    user.username = displaytext::optionalOneLine(reader.optionalString("username"_L1));
    return user;
}

Team Team::decode(ObjectReader& reader)
{
    Team team;
    team.id = reader.requiredString("id"_L1);
    team.slug = reader.requiredString("slug"_L1);
    team.name = displaytext::optionalOneLine(reader.optionalString("name"_L1));
    team.limited = reader.optionalBoolean("limited"_L1).value_or(false);
    return team;
}

LatestDeployment LatestDeployment::decode(ObjectReader& reader)
{
    LatestDeployment latest;
    latest.id = reader.requiredString("id"_L1);
    latest.createdAt = reader.optionalInteger("createdAt"_L1);
    latest.state = reader.optionalString("state"_L1);
    // The service names it readyState here; that is read only when state is absent or null, and
    // only as text, so an odd value there leaves the state unknown rather than failing the page.
    if (!latest.state && reader.raw("readyState"_L1).isString())
        latest.state = reader.raw("readyState"_L1).toString();
    return latest;
}

Project Project::decode(ObjectReader& reader)
{
    Project project;
    project.id = reader.requiredString("id"_L1);
    project.name = displaytext::oneLine(reader.requiredString("name"_L1));
    project.framework = reader.optionalString("framework"_L1);
    project.latestDeployments = reader.optionalArray("latestDeployments"_L1, &LatestDeployment::decode);
    project.updatedAt = reader.optionalInteger("updatedAt"_L1);
    return project;
}

Decoded<UserResponse> UserResponse::fromJson(const QByteArray& body)
{
    return decodeBody(body, [](ObjectReader& reader) { return UserResponse{reader.requiredObject("user"_L1, &User::decode)}; });
}

Decoded<TeamsResponse> TeamsResponse::fromJson(const QByteArray& body, qsizetype maxItems)
{
    auto page = decodePage(body, "teams"_L1, &Team::decode, maxItems);
    if (!page)
        return unexpected(page.error());
    return TeamsResponse{std::move(page->first), page->second};
}

Decoded<ProjectsResponse> ProjectsResponse::fromJson(const QByteArray& body, qsizetype maxItems)
{
    auto page = decodePage(body, "projects"_L1, &Project::decode, maxItems);
    if (!page)
        return unexpected(page.error());
    return ProjectsResponse{std::move(page->first), page->second};
}

} // namespace quorvane
