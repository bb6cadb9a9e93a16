// Strict decoding of deployments pages against a bare JSON parse of the same bytes.
#include "BenchUtil.h"
#include "model/Deployment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvane;

static QByteArray pageOf(const QJsonObject& sample, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QJsonObject d = sample;
        d.insert(QStringLiteral("uid"), QStringLiteral("dpl_%1").arg(i, 28, 10, QLatin1Char('0')));
        d.insert(QStringLiteral("created"), qint64(1766203200123) - qint64(i) * 60000);
        list.append(d);
    }
    QJsonObject body{{QStringLiteral("deployments"), list},
                     {QStringLiteral("pagination"),
                      QJsonObject{{QStringLiteral("count"), count}, {QStringLiteral("next"), 1}, {QStringLiteral("prev"), 2}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

int main()
{
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/deployments-page.json"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QJsonObject sample =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("deployments")).toArray().at(0).toObject();

    for (int count : {20, 1000}) {
        const QByteArray body = pageOf(sample, count);
        std::printf("body of %d deployments: %lld bytes\n", count, static_cast<long long>(body.size()));
        std::size_t sink = 0;
        const QByteArray decodeLabel = "decode DeploymentsResponse, " + QByteArray::number(count);
        measure(decodeLabel.constData(), [&] {
            auto page = DeploymentsResponse::fromJson(body);
            sink += page ? page->deployments.size() : 0;
        });
        const QByteArray parseLabel = "bare QJsonDocument::fromJson, " + QByteArray::number(count);
        measure(parseLabel.constData(), [&] { sink += QJsonDocument::fromJson(body).object().size(); });
        if (sink == 0)
            std::printf("(nothing decoded)\n");
    }
    return 0;
}
