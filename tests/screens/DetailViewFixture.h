#pragma once

// The detail page over the real store, the client and the local simulator: what its tests share.
#include "ScreenScene.h"
#include "store/StoreFixture.h"
#include "views/screens/BuildLogModel.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::Browser;
using quorvane::testing::run;
using quorvane::testing::ScreenScene;
using quorvane::testing::StoreFixture;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

namespace quorvane::testing::detail {

inline const QString token = u"tok_detail_0123456789"_s;
inline const QString project = u"prj_site000000000000000000000000"_s;

inline QColor pixelAt(const QImage& image, QPoint point)
{
    return image.pixelColor(point);
}

} // namespace quorvane::testing::detail

using namespace quorvane::testing::detail;

class DetailViewFixture : public QObject
{
protected:
    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<ScreenScene> scene;

    DeploymentStore& signedIn()
    {
        DeploymentStore& store = f->startStore(token);
        if (!f->settle()) {
            qFatal("the store did not load");
        }
        return store;
    }

    [[nodiscard]] Deployment shown(const QString& uid) const
    {
        for (const Deployment& d : f->store->deployments()) {
            if (d.uid == uid) {
                return d;
            }
        }
        qFatal("not in the list");
    }

    QQuickItem* open(const QString& uid)
    {
        scene = std::make_unique<ScreenScene>();
        return scene->load(u"DeploymentDetailView"_s,
                           {{u"store"_s, QVariant::fromValue<QObject*>(f->store.get())},
                            {u"deployment"_s, QVariant::fromValue(shown(uid))}});
    }

    QString add(ApiSimulator::DeploymentSpec spec)
    {
        spec.projectId = project;
        return f->sim.addDeployment(spec);
    }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return scene->item(name); }

public:
    static void initMain() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

protected:
    void setUp()
    {
    {
        ScreenScene::setDark(false);
        f = std::make_unique<StoreFixture>();
        f->sim.addToken(token, ApiSimulator::TokenKind::Valid);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
        f->sim.addProject({}, project, u"site"_s);
    }
    }

    void tearDown()
    {
    {
        scene.reset();
        // A log read still on its way would resume into a client that is gone.
        QTRY_COMPARE_WITH_TIMEOUT(BuildLogModel::readsInFlight(), 0, 10'000);
        f.reset();
    }
    }
};
