#include <QtQml/qqmlextensionplugin.h>

// The modules are linked in statically; these keep their registrations.
Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_storePlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_screensPlugin)
