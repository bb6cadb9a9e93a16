#pragma once

#include "store/DeploymentStore.h"

#include <QtQml/qqml.h>

namespace quorvane {

// DeploymentStore under its own name in QML. Pages are handed the one store and never make one.
struct DeploymentStoreForeign
{
    Q_GADGET
    QML_FOREIGN(quorvane::DeploymentStore)
    QML_NAMED_ELEMENT(DeploymentStore)
    QML_UNCREATABLE("the application's store is handed to the views")
};

} // namespace quorvane
