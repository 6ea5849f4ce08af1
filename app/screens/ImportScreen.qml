import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The export and import screen: a description, the result banner and the two buttons.
Item {
    id: screen
    objectName: "importScreen"

    required property ImportScreenModel model

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 16

            Label {
                Layout.topMargin: 24
                Layout.leftMargin: 24
                text: screen.model.title
                font.pixelSize: 24
                font.weight: Font.Medium
            }

            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.maximumWidth: 720
                text: screen.model.description
                wrapMode: Text.Wrap
                color: SolidTheme.mutedText
            }

            MessageBanner {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.maximumWidth: 720
                visible: screen.model.hasMessage
                message: screen.model.message
                isError: screen.model.messageIsError
            }

            RowLayout {
                Layout.leftMargin: 24
                spacing: 12

                Button {
                    id: exportButton
                    objectName: "exportButton"
                    highlighted: true
                    enabled: screen.model.exportEnabled
                    onClicked: screen.model.exportJson()
                    contentItem: RowLayout {
                        spacing: 8
                        MaterialIcon {
                            name: "download"
                            size: 18
                            color: exportButton.enabled ? SolidTheme.onPrimary : SolidTheme.mutedText
                        }
                        Label {
                            text: "Export JSON"
                            font: exportButton.font
                            color: exportButton.enabled ? SolidTheme.onPrimary : SolidTheme.mutedText
                        }
                    }
                    MarkdownTip { text: screen.model.exportTip }
                }

                Button {
                    id: importButton
                    objectName: "importButton"
                    flat: true
                    enabled: screen.model.importEnabled
                    onClicked: screen.model.importJson(screen)
                    contentItem: RowLayout {
                        spacing: 8
                        MaterialIcon {
                            name: "upload"
                            size: 18
                            color: importButton.enabled ? SolidTheme.primary : SolidTheme.mutedText
                        }
                        Label {
                            text: "Import JSON"
                            font: importButton.font
                            color: importButton.enabled ? SolidTheme.primary : SolidTheme.mutedText
                        }
                    }
                    // The outline of an outlined button.
                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: importButton.topInset
                        anchors.bottomMargin: importButton.bottomInset
                        color: "transparent"
                        radius: 4
                        border.color: SolidTheme.outline
                    }
                    MarkdownTip { text: screen.model.importTip }
                }

                BusyIndicator {
                    objectName: "busyIndicator"
                    visible: screen.model.busy
                    running: visible
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                }
            }
        }
    }
}
