import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The export and import screen: a description, the result banner and the two buttons.
Item {
    id: screen
    objectName: "importScreen"

    required property ImportScreenModel model

    function _openStatement(pageModel) {
        if (!pageModel)
            return
        const page = statementPage.createObject(Overlay.overlay, { model: pageModel })
        const owner = screen.model
        // The page goes first, so that none of its bindings outlives its model.
        page.closed.connect(() => { page.destroy(); if (owner) owner.release(pageModel) })
        page.open()
    }

    Component {
        id: statementPage
        StatementImport {}
    }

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
                color: SolidTheme.onSurface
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

                M3Button {
                    objectName: "exportButton"
                    kind: "filled"
                    iconName: "download"
                    text: "Export JSON"
                    enabled: screen.model.exportEnabled
                    onClicked: screen.model.exportJson()
                    MarkdownTip { text: screen.model.exportTip }
                }

                M3Button {
                    objectName: "importButton"
                    kind: "outlined"
                    iconName: "upload"
                    text: "Import JSON"
                    enabled: screen.model.importEnabled
                    onClicked: screen.model.importJson(screen)
                    MarkdownTip { text: screen.model.importTip }
                }

                M3BusyIndicator {
                    objectName: "busyIndicator"
                    visible: screen.model.busy
                    running: visible
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                }
            }

            Label {
                Layout.topMargin: 16
                Layout.leftMargin: 24
                text: "Bank statements"
                font.pixelSize: 18
                color: SolidTheme.onSurface
            }

            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.maximumWidth: 720
                text: screen.model.statementDescription
                wrapMode: Text.Wrap
                color: SolidTheme.mutedText
            }

            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                spacing: 12
                M3ComboBox {
                    id: statementAccount
                    objectName: "statementAccountBox"
                    width: Math.min(320, parent.width)
                    label: "Account"
                    enabled: screen.model.statementAccounts.length > 0
                    model: screen.model.statementAccounts
                }
                // As tall as the box, so that the button sits on its middle when they share a line.
                Item {
                    implicitWidth: statementButton.implicitWidth
                    implicitHeight: statementAccount.height
                    M3Button {
                        id: statementButton
                        objectName: "statementButton"
                        anchors.verticalCenter: parent.verticalCenter
                        kind: "outlined"
                        iconName: "upload"
                        text: "Import statement…"
                        enabled: screen.model.statementAccounts.length > 0
                        onClicked: screen._openStatement(
                                       screen.model.statementImportModelFor(statementAccount.currentIndex))
                    }
                }
            }
        }
    }
}
