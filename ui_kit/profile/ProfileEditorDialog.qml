import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The profile editor: picture, display name, visibility; below them, when opened from the
// profile button, the preference sections.
SolidDialog {
    id: dialog
    objectName: "profileEditorDialog"

    property SolidProfileEditor editor: null
    // The preference sections' item once loaded (save() and restoreDefault()), else null.
    readonly property var sections: preferencesSlot.item

    title: "Edit Profile"
    maxWidth: editor ? editor.maxWidth : 400
    dismissible: false
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight

    Connections {
        target: dialog.editor
        function onCloseRequested() { dialog.answer(true) }
    }

    contentItem: Flickable {
        id: scroller
        // As wide as the dialog may be; the window's width caps it.
        implicitWidth: Math.max(form.implicitWidth, dialog.maxWidth)
        implicitHeight: form.implicitHeight
        contentHeight: form.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: form
            width: scroller.width
            spacing: 12
            enabled: dialog.editor && !dialog.editor.saving

            SolidProfileAvatar {
                objectName: "profileEditorAvatar"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                size: 96
                editable: true
                tappable: true
                accessibleName: dialog.editor ? dialog.editor.uploadLabel : ""
                picture: dialog.editor ? dialog.editor.picture : ""
                initial: dialog.editor ? dialog.editor.initial : ""
                onTapped: dialog.editor.upload(dialog.contentItem)
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                M3Button {
                    objectName: "uploadPhotoButton"
                    kind: "tonal"
                    iconName: "photo_camera"
                    text: dialog.editor ? dialog.editor.uploadLabel : ""
                    onClicked: dialog.editor.upload(dialog.contentItem)
                }
                M3Button {
                    objectName: "removePhotoButton"
                    kind: "text"
                    visible: dialog.editor && dialog.editor.hasPicture
                    text: "Remove"
                    onClicked: dialog.editor.removePicture()
                }
            }

            M3TextField {
                id: nameField
                objectName: "displayNameField"
                Layout.fillWidth: true
                label: "Display Name"
                placeholderText: "Enter your display name"
                Component.onCompleted: text = dialog.editor ? dialog.editor.displayName : ""
                onTextEdited: dialog.editor.displayName = text
            }

            Rectangle {
                objectName: "profileVisibilityBox"
                visible: dialog.editor && dialog.editor.isLoggedIn
                Layout.fillWidth: true
                implicitHeight: visibility.implicitHeight + 24
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: SolidTheme.outlineVariant

                ColumnLayout {
                    id: visibility
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    Label {
                        text: "Profile visibility"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: SolidTheme.onSurface
                    }
                    M3SegmentedButton {
                        objectName: "profileVisibility"
                        Layout.fillWidth: true
                        model: ["Private", "Public"]
                        currentIndex: dialog.editor && dialog.editor.isPublic ? 1 : 0
                        onActivated: index => dialog.editor.isPublic = index === 1
                    }
                    Label {
                        objectName: "profileVisibilityText"
                        Layout.fillWidth: true
                        text: dialog.editor ? dialog.editor.visibilityText : ""
                        wrapMode: Text.Wrap
                        color: SolidTheme.onSurfaceVariant
                    }
                }
            }

            Label {
                objectName: "profileDeviceOnlyText"
                visible: dialog.editor && !dialog.editor.isLoggedIn
                Layout.fillWidth: true
                text: dialog.editor ? dialog.editor.deviceOnlyText : ""
                wrapMode: Text.Wrap
                color: SolidTheme.onSurfaceVariant
            }

            Label {
                objectName: "profileMessage"
                visible: text !== ""
                Layout.fillWidth: true
                text: dialog.editor ? dialog.editor.message : ""
                wrapMode: Text.Wrap
                color: SolidTheme.error
            }

            Rectangle {
                visible: dialog.editor && dialog.editor.withSettings
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: 1
                color: SolidTheme.outlineVariant
            }

            Loader {
                id: preferencesSlot
                objectName: "preferencesSlot"
                Layout.fillWidth: true
                visible: dialog.editor && dialog.editor.withSettings
                active: visible
                sourceComponent: SolidPreferencesSections {}
            }
        }
    }

    leadingButtons: M3Button {
        objectName: "profileDefaultButton"
        visible: dialog.editor && dialog.editor.withSettings
        enabled: dialog.editor && !dialog.editor.saving
        kind: "text"
        text: "Default"
        onClicked: dialog.editor.restoreDefaults(dialog.sections)
        MarkdownTip {
            text: dialog.editor ? dialog.editor.defaultTip : ""
        }
    }

    buttons: [
        M3BusyIndicator {
            objectName: "profileSavingIndicator"
            visible: dialog.editor && dialog.editor.saving
            running: visible
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
        },
        M3Button {
            objectName: "profileCancelButton"
            kind: "text"
            text: "Cancel"
            enabled: dialog.editor && !dialog.editor.saving
            onClicked: dialog.editor.cancel()
        },
        M3Button {
            objectName: "profileSaveButton"
            kind: "filled"
            text: "Save"
            enabled: dialog.editor && dialog.editor.canSave
            onClicked: dialog.editor.save(dialog.sections)
        }
    ]
}
