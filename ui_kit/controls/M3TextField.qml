import QtQuick
import QtQuick.Templates as T
import Tessary.UiKit

// An outlined text field: a floating label, supporting text below (replaced by the error text when
// there is one), a lock when read-only and an eye that shows or hides a password.
FocusScope {
    id: root

    property string label
    property string supportingText
    property string errorText
    property bool readOnly: false
    property bool password: false
    property bool passwordShown: false
    // Shown before the text (a currency sign) once the label has floated.
    property string prefix
    property string accessibleName: label !== "" ? label : placeholderText
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    property alias horizontalAlignment: input.horizontalAlignment
    property alias maximumLength: input.maximumLength
    property alias cursorPosition: input.cursorPosition
    readonly property alias acceptableInput: input.acceptableInput
    readonly property alias field: input
    readonly property bool hasError: errorText !== ""

    signal accepted()
    signal editingFinished()
    signal textEdited()

    function selectAll() { input.selectAll() }

    implicitWidth: 240
    implicitHeight: box.height + (below.visible ? below.implicitHeight + 4 : 0)
                    + (errorLine.visible ? errorLine.implicitHeight + 4 : 0)
    baselineOffset: input.y + input.baselineOffset

    T.TextField {
        id: input
        objectName: root.objectName !== "" ? root.objectName + "Input" : "textFieldInput"

        width: root.width
        height: 56
        focus: true
        readOnly: root.readOnly
        echoMode: root.password && !root.passwordShown ? TextInput.Password : TextInput.Normal
        leftPadding: 16 + (prefixText.visible ? prefixText.implicitWidth + 2 : 0)
        rightPadding: trailing.visible ? 48 : 16
        topPadding: 16
        bottomPadding: 16
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 16
        color: root.readOnly ? SolidTheme.onSurfaceVariant : SolidTheme.onSurface
        selectionColor: SolidTheme.primary
        selectedTextColor: SolidTheme.onPrimary
        placeholderTextColor: SolidTheme.onSurfaceVariant
        hoverEnabled: true
        selectByMouse: true

        Accessible.description: root.hasError ? root.errorText : root.supportingText
        Accessible.editable: !root.readOnly

        // Also when the echo mode makes it a password edit.
        FieldName {
            target: input
            name: root.accessibleName
        }

        onAccepted: root.accepted()
        onEditingFinished: root.editingFinished()
        onTextEdited: root.textEdited()

        Text {
            id: prefixText
            x: 16
            anchors.baseline: parent.baseline
            visible: root.prefix !== "" && box.floated
            text: root.prefix
            font: input.font
            color: SolidTheme.onSurfaceVariant
        }

        // With a label, the placeholder only shows once the label has floated away.
        Text {
            x: input.leftPadding
            width: input.width - input.leftPadding - input.rightPadding
            height: input.height
            verticalAlignment: Text.AlignVCenter
            visible: input.length === 0 && input.preeditText === "" && (root.label === "" || input.activeFocus)
            text: input.placeholderText
            font: input.font
            color: input.placeholderTextColor
            elide: Text.ElideRight
        }

        background: M3Outline {
            id: box
            implicitHeight: 56
            label: root.label
            floated: input.activeFocus || input.length > 0 || input.preeditText !== ""
            font: input.font
            fill: root.readOnly ? Qt.rgba(SolidTheme.surfaceVariant.r, SolidTheme.surfaceVariant.g,
                                          SolidTheme.surfaceVariant.b, 0.5) : "transparent"
            lineWidth: input.activeFocus && !root.readOnly ? 2 : 1
            color: root.hasError ? SolidTheme.error
                 : root.readOnly ? SolidTheme.outlineVariant
                 : input.activeFocus ? SolidTheme.primary
                 : input.hovered ? SolidTheme.onSurface : SolidTheme.outline
            labelColor: root.hasError ? SolidTheme.error
                      : input.activeFocus && !root.readOnly ? SolidTheme.primary : SolidTheme.onSurfaceVariant
        }

        Item {
            id: trailing
            visible: root.readOnly || root.password || root.hasError
            x: input.width - 44
            width: 40
            height: input.height

            MaterialIcon {
                objectName: "readOnlyLock"
                anchors.centerIn: parent
                visible: root.readOnly
                name: "lock"
                size: 20
                color: SolidTheme.onSurfaceVariant
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: !root.readOnly && !root.password && root.hasError
                name: "error"
                size: 20
                color: SolidTheme.error
            }
            IconButton {
                objectName: "passwordEye"
                anchors.centerIn: parent
                visible: !root.readOnly && root.password
                iconName: root.passwordShown ? "visibility_off" : "visibility"
                size: 20
                // Reached by pointer only: Tab goes from field to field.
                focusPolicy: Qt.NoFocus
                activeFocusOnTab: false
                tip: root.passwordShown ? "Hide password" : "Show password"
                onClicked: root.passwordShown = !root.passwordShown
            }
        }
    }

    Text {
        id: below
        objectName: "supportingText"
        y: box.height + 4
        x: 16
        width: root.width - 32
        visible: text !== "" && !root.hasError
        text: root.supportingText
        font.family: input.font.family
        font.pixelSize: 12
        wrapMode: Text.Wrap
        color: SolidTheme.onSurfaceVariant
    }
    // In place of the supporting text while there is an error.
    Text {
        id: errorLine
        objectName: root.objectName !== "" ? root.objectName + "Error" : "errorText"
        y: box.height + 4
        x: 16
        width: root.width - 32
        visible: root.hasError
        text: root.errorText
        font.family: input.font.family
        font.pixelSize: 12
        wrapMode: Text.Wrap
        color: SolidTheme.error
    }
}
