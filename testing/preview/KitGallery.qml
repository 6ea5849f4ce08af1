import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// The kit's elements side by side, for looking at them in both themes and widths.
Flickable {
    contentHeight: column.implicitHeight + 48
    clip: true

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16

        Label {
            text: "Feedback"
            font.pixelSize: 22
            color: SolidTheme.onSurface
        }
        MessageBanner {
            Layout.fillWidth: true
            message: "Exported 10 accounts to tessary-backup-2026-12-21.json."
        }
        MessageBanner {
            Layout.fillWidth: true
            isError: true
            message: "Could not read the backup file: the entry at index 3 has no date."
        }
        StartupOverlay {
            Layout.fillWidth: true
            Layout.preferredHeight: 160
            phase: "loading"
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: SolidTheme.surfaceVariant
                Label {
                    anchors.centerIn: parent
                    text: "Covered content"
                    color: SolidTheme.onSurfaceVariant
                }
            }
        }
        RowLayout {
            spacing: 12
            Button {
                text: "Show message"
                highlighted: true
                onClicked: messages.show("Entry recorded.", 3000, false, "OK")
                MarkdownTip { text: "**Floating message**\n\nCloses after *3 seconds*." }
            }
            Button {
                text: "Pick a date"
                onClicked: picker.openAt(new Date())
            }
        }
        NoteField {
            Layout.fillWidth: true
            text: "A note with C-a, C-e, C-k and C-y."
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: ["primary", "onPrimary", "primaryContainer", "onPrimaryContainer", "secondary",
                        "secondaryContainer", "tertiary", "error", "errorContainer", "surface",
                        "surfaceVariant", "outline", "success"]
                delegate: Rectangle {
                    required property string modelData
                    width: 150
                    height: 44
                    radius: 6
                    color: SolidTheme[modelData]
                    border.color: SolidTheme.outlineVariant
                    Label {
                        anchors.centerIn: parent
                        text: parent.modelData
                        color: Qt.colorEqual(parent.color, SolidTheme.surface) || parent.color.hslLightness > 0.55
                               ? "black" : "white"
                        font.pixelSize: 12
                    }
                }
            }
        }
        Row {
            spacing: 12
            Repeater {
                model: ["savings", "schedule", "swap_horiz", "home", "show_chart", "beach_access", "account_balance",
                        "lock", "refresh", "cloud_download", "check_circle", "error", "calendar_today"]
                delegate: MaterialIcon {
                    required property string modelData
                    name: modelData
                    color: SolidTheme.primary
                }
            }
        }
    }

    FloatingMessages {
        id: messages
        parent: Overlay.overlay
    }
    SolidDatePicker {
        id: picker
        parent: Overlay.overlay
    }
}
