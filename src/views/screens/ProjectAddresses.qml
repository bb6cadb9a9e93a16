pragma Singleton
import QtQuick

// The project's own pages on the web.
QtObject {
    readonly property string repository: "https://github.com/quorvane/quorvane"
    readonly property string issues: repository + "/issues"
}
