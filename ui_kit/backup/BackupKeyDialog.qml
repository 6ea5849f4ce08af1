import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit

// The key prompt of the backup's export and import: hidden fields, "Cancel" and "Continue".
// Enter moves to the next field and submits in the last. Answers the entered texts by key, or
// false when cancelled.
SolidDialog {
    id: dialog
    objectName: "backupKeyDialog"

    property BackupKeyForm form: null
    property var errors: []

    title: form ? form.title : ""
    maxWidth: 500
    dismissAnswer: false

    function texts() {
        var all = []
        for (var i = 0; i < fields.count; ++i)
            all.push(fields.itemAt(i).text)
        return all
    }
    function submit() {
        errors = form.check(texts())
        for (var i = 0; i < errors.length; ++i) {
            if (errors[i] !== "") {
                fields.itemAt(i).forceActiveFocus()
                return
            }
        }
        var values = {}
        var entered = texts()
        for (var j = 0; j < form.keys.length; ++j)
            values[form.keys[j]] = entered[j]
        dialog.answer(values)
    }

    onOpened: if (fields.count > 0) fields.itemAt(0).forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: dialog.form ? dialog.form.message : ""
            wrapMode: Text.Wrap
            color: SolidTheme.onSurfaceVariant
        }
        Repeater {
            id: fields
            model: dialog.form ? dialog.form.labels : []
            delegate: M3TextField {
                objectName: "backupKeyField_" + (dialog.form ? dialog.form.keys[index] : index)
                Layout.fillWidth: true
                label: modelData
                password: true
                errorText: index < dialog.errors.length ? dialog.errors[index] : ""
                onAccepted: {
                    if (index + 1 < fields.count)
                        fields.itemAt(index + 1).forceActiveFocus()
                    else
                        dialog.submit()
                }
            }
        }
    }

    buttons: [
        M3Button {
            objectName: "backupKeyCancelButton"
            kind: "text"
            text: "Cancel"
            onClicked: dialog.answer(false)
        },
        M3Button {
            objectName: "backupKeyContinueButton"
            kind: "filled"
            text: "Continue"
            onClicked: dialog.submit()
        }
    ]
}
