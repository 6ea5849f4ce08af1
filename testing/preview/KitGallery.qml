import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// The kit's elements side by side, for looking at them in both themes and widths.
Flickable {
    id: gallery

    // A dialog of the kit to open at once: "datepicker", "years", "dialog" or "tip".
    property string dialog

    contentHeight: column.implicitHeight + 48
    clip: true
    ScrollIndicator.vertical: ScrollIndicator {}

    Component.onCompleted: {
        if (dialog === "datepicker" || dialog === "years") {
            picker.openAt(new Date(2025, 2, 14))
            picker.choosingYear = dialog === "years"
        } else if (dialog === "dialog") {
            sample.open()
        }
    }

    component Heading: Label {
        Layout.topMargin: 8
        font.pixelSize: 22
        color: SolidTheme.onSurface
    }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16

        Heading { text: "Tips and dialogs" }
        RowLayout {
            spacing: 12
            Rectangle {
                id: tipTarget
                Layout.preferredWidth: 160
                Layout.preferredHeight: 40
                Layout.bottomMargin: tipSample.visible ? tipSample.height + 8 : 0
                radius: 8
                color: SolidTheme.secondaryContainer
                Accessible.role: Accessible.StaticText
                Accessible.name: "Since 1 Jul"
                Label {
                    anchors.centerIn: parent
                    text: "Since 1 Jul"
                    color: SolidTheme.onSecondaryContainer
                }
                M3ToolTip {
                    id: tipSample
                    visible: gallery.dialog === ""
                    text: "**Since 1 Jul**\n\nThe change of the balance since the start of the financial year."
                }
            }
            M3Button {
                kind: "tonal"
                text: "Open dialog"
                onClicked: sample.open()
            }
        }

        Heading { text: "Buttons" }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: ["filled", "tonal", "outlined", "text", "danger"]
                delegate: M3Button {
                    required property string modelData
                    kind: modelData
                    text: modelData === "danger" ? "Delete" : "Save changes"
                }
            }
            M3Button { kind: "filled"; iconName: "add"; text: "Add account" }
            M3Button { kind: "outlined"; iconName: "cloud_download"; text: "Import" }
            M3Button { kind: "filled"; enabled: false; text: "Save" }
            M3Button { kind: "outlined"; enabled: false; text: "Cancel" }
            M3Button { kind: "text"; enabled: false; text: "Keep editing" }
            IconButton { iconName: "refresh"; tip: "Refresh" }
            IconButton { iconName: "delete"; tip: "Delete"; enabled: false }
        }

        Heading { text: "Fields" }
        GridLayout {
            Layout.fillWidth: true
            columns: gallery.width > 700 ? 3 : 1
            columnSpacing: 16
            rowSpacing: 16
            M3TextField { Layout.fillWidth: true; label: "Name"; placeholderText: "Everyday savings" }
            M3TextField { Layout.fillWidth: true; label: "Amount"; text: "1,250.00"; supportingText: "In AUD" }
            M3TextField { Layout.fillWidth: true; label: "Amount"; text: "abc"; errorText: "Not a number" }
            M3TextField { Layout.fillWidth: true; label: "Currency"; text: "AUD"; readOnly: true; supportingText: "Fixed once the account has entries" }
            M3TextField { Layout.fillWidth: true; label: "Password"; text: "correct horse"; password: true }
            M3TextField { Layout.fillWidth: true; label: "Required field"; errorText: "Required" }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            M3ComboBox {
                Layout.preferredWidth: 200
                Layout.alignment: Qt.AlignTop
                label: "Type"
                model: ["Deposit", "Withdrawal", "Interest", "Balance adjustment"]
            }
            M3TextField {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Date"
                text: "14 Mar 2025"
                readOnly: true
            }
            M3TextField {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "Units"
                text: "312.5"
                supportingText: "Beside a drop-down: same height and baseline"
            }
        }
        M3SearchBar {
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            placeholderText: "Search entries"
        }
        M3SearchBar {
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            placeholderText: "Search entries"
            text: "interest"
        }

        Heading { text: "Selection" }
        Flow {
            Layout.fillWidth: true
            spacing: 24
            M3Switch { text: "Closed" }
            M3Switch { text: "Include in totals"; checked: true }
            M3Switch { text: "Disabled"; enabled: false }
            M3CheckBox { text: "Remember me" }
            M3CheckBox { text: "Show closed accounts"; checked: true }
        }

        Heading { text: "Feedback" }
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
            M3Button {
                text: "Show message"
                onClicked: messages.show("Entry recorded.", 3000, false, "OK")
                MarkdownTip { text: "**Floating message**\n\nCloses after *3 seconds*." }
            }
            M3Button {
                kind: "outlined"
                iconName: "calendar_today"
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
    M3Dialog {
        id: sample
        title: "Delete account?"
        iconName: "delete"
        contentItem: Label {
            text: "Delete \"Everyday savings\" and its entire history?"
            wrapMode: Text.Wrap
            color: SolidTheme.onSurfaceVariant
        }
        buttons: [
            M3Button { kind: "text"; text: "Cancel"; onClicked: sample.close() },
            M3Button { kind: "danger"; text: "Delete"; onClicked: sample.close() }
        ]
    }
}
