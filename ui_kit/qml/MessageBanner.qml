import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The inline result of an operation: secondary-container tones for success, error-container for an error.
Rectangle {
    id: banner
    objectName: "messageBanner"

    property string message
    property bool isError: false
    readonly property color foreground: isError ? SolidTheme.onErrorContainer : SolidTheme.onSecondaryContainer

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: isError ? SolidTheme.errorContainer : SolidTheme.secondaryContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10
        MaterialIcon {
            objectName: "messageBannerIcon"
            Layout.alignment: Qt.AlignTop
            name: banner.isError ? "error" : "check_circle"
            size: 18
            color: banner.foreground
        }
        Label {
            objectName: "messageBannerText"
            Layout.fillWidth: true
            text: banner.message
            wrapMode: Text.Wrap
            color: banner.foreground
        }
    }
}
