import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// One labelled text field of the key forms: hidden like a password unless told otherwise, with an
// eye button (off the Tab chain) to show the text, and its message below.
ColumnLayout {
    id: field

    property string label
    property bool hidden: true
    property string errorText
    property string tip
    property bool reveal: false
    property alias text: input.text
    property alias input: input
    property string fieldName
    signal accepted()

    function focusField() { input.forceActiveFocus() }

    spacing: 2

    Label {
        text: field.label
        font.pixelSize: 13
        color: input.activeFocus ? SolidTheme.primary : SolidTheme.onSurfaceVariant
    }
    TextField {
        id: input
        objectName: "field_" + field.fieldName
        Layout.fillWidth: true
        Accessible.name: field.label
        echoMode: field.hidden && !field.reveal ? TextInput.Password : TextInput.Normal
        inputMethodHints: field.hidden ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                       : Qt.ImhNone
        rightPadding: field.hidden ? eye.width + 4 : leftPadding
        Keys.onReturnPressed: field.accepted()
        Keys.onEnterPressed: field.accepted()

        MarkdownTip { text: field.tip }
        IconButton {
            id: eye
            objectName: "eye_" + field.fieldName
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: field.hidden
            focusPolicy: Qt.NoFocus
            activeFocusOnTab: false
            iconName: field.reveal ? "visibility_off" : "visibility"
            Accessible.name: (field.reveal ? "Hide " : "Show ") + field.label
            onClicked: field.reveal = !field.reveal
        }
    }
    Label {
        objectName: "error_" + field.fieldName
        Layout.fillWidth: true
        text: field.errorText
        visible: text !== ""
        color: SolidTheme.error
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
