import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The statement import page of one account: the file, for CSV its columns, the preview, Import.
M3Dialog {
    id: page
    objectName: "statementImportPage"

    required property StatementImportModel model
    readonly property string step: model.step

    closePolicy: Popup.CloseOnEscape
    maxWidth: 840
    title: model.title
    defaultButton: step === "columns" ? previewButton : step === "preview" ? importButton
                 : step === "done" ? doneButton : null

    Connections {
        target: page.model
        function onCloseRequested() { page.close() }
    }

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            objectName: "fileLine"
            Layout.fillWidth: true
            text: page.model.fileLine
            font.pixelSize: 12
            color: SolidTheme.mutedText
            wrapMode: Text.Wrap
        }

        MessageBanner {
            objectName: "errorBanner"
            Layout.fillWidth: true
            visible: page.model.error !== ""
            message: page.model.error
            isError: true
        }

        MessageBanner {
            objectName: "resultBanner"
            Layout.fillWidth: true
            visible: page.step === "done"
            message: page.model.resultText
        }

        Label {
            Layout.fillWidth: true
            visible: page.step === "file"
            text: page.model.busy ? "Choosing a file…"
                                  : "Choose a statement file from your bank: OFX, QFX, QIF or CSV."
            wrapMode: Text.Wrap
            color: SolidTheme.onSurfaceVariant
        }

        // The columns of a CSV file, each named over its first values.
        ColumnLayout {
            objectName: "columnsStep"
            Layout.fillWidth: true
            visible: page.step === "columns"
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: "Name the columns of this file. The names are remembered for this account."
                wrapMode: Text.Wrap
                color: SolidTheme.onSurfaceVariant
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12
                M3ComboBox {
                    objectName: "separatorBox"
                    width: 180
                    label: "Separator"
                    model: page.model.separators
                    currentIndex: page.model.separatorIndex
                    onActivated: (index) => page.model.separatorIndex = index
                }
                M3ComboBox {
                    objectName: "dateFormatBox"
                    width: 220
                    label: "Dates"
                    model: page.model.dateFormats
                    currentIndex: page.model.dateFormatIndex
                    onActivated: (index) => page.model.dateFormatIndex = index
                }
                M3CheckBox {
                    objectName: "headerBox"
                    height: 56
                    text: "First row is a header"
                    checked: page.model.header
                    onToggled: page.model.header = checked
                }
            }

            Flickable {
                id: columnTable
                objectName: "columnTable"
                Layout.fillWidth: true
                Layout.preferredHeight: columnRow.implicitHeight
                contentWidth: columnRow.implicitWidth
                contentHeight: columnRow.implicitHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

                Row {
                    id: columnRow
                    spacing: 8
                    // Room for the boxes' raised labels, and for the scroll bar below.
                    topPadding: 8
                    bottomPadding: 12
                    Repeater {
                        model: page.model.columnIndexes.length
                        delegate: Column {
                            id: columnCell
                            required property int index
                            width: 150
                            spacing: 4
                            M3ComboBox {
                                objectName: "columnBox" + columnCell.index
                                width: parent.width
                                label: "Column " + (columnCell.index + 1)
                                model: page.model.columnChoices
                                currentIndex: page.model.columnIndexes[columnCell.index]
                                onActivated: (choice) => page.model.setColumn(columnCell.index, choice)
                                // Keeps the focused box in view as Tab moves along the columns.
                                onActiveFocusChanged: if (activeFocus) {
                                    const x = columnCell.x
                                    if (x < columnTable.contentX)
                                        columnTable.contentX = x
                                    else if (x + width > columnTable.contentX + columnTable.width)
                                        columnTable.contentX = x + width - columnTable.width
                                }
                            }
                            Repeater {
                                model: page.model.sampleRows
                                delegate: Label {
                                    required property var modelData
                                    required property int index
                                    width: columnCell.width
                                    leftPadding: 16
                                    text: modelData[columnCell.index] || " "
                                    elide: Text.ElideRight
                                    font.pixelSize: 12
                                    font.weight: index === 0 && page.model.header ? Font.Medium : Font.Normal
                                    color: index === 0 && page.model.header ? SolidTheme.onSurfaceVariant
                                                                            : SolidTheme.onSurface
                                }
                            }
                        }
                    }
                }
            }
        }

        // The transactions as they would be imported.
        ColumnLayout {
            objectName: "previewStep"
            Layout.fillWidth: true
            visible: page.step === "preview" || page.step === "done"
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "summary"
                    Layout.fillWidth: true
                    text: page.model.summary
                    wrapMode: Text.Wrap
                    color: SolidTheme.onSurface
                }
                MaterialIcon {
                    name: "help_outline"
                    color: SolidTheme.mutedText
                    MarkdownTip { text: page.model.kindTip }
                }
                M3Switch {
                    objectName: "everySwitch"
                    text: "Every transaction"
                    enabled: page.step === "preview" && !page.model.busy
                    checked: page.model.everyTransaction
                    onToggled: page.model.everyTransaction = checked
                    MarkdownTip { text: page.model.everyTip }
                }
            }

            ListView {
                id: rows
                objectName: "previewRows"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 300)
                clip: true
                spacing: 8
                model: page.model.rows
                // Every row is made, so that Tab reaches each kind box.
                cacheBuffer: 100000
                ScrollBar.vertical: ScrollBar {
                    policy: rows.contentHeight > rows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }
                delegate: RowLayout {
                    id: row
                    required property int index
                    required property string date
                    required property string description
                    required property string amount
                    required property int kindIndex
                    required property string status
                    required property bool isNew
                    width: ListView.view.width - 12
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: row.description
                            elide: Text.ElideRight
                            color: SolidTheme.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.date + " · " + row.status
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: row.isNew ? SolidTheme.primary : SolidTheme.mutedText
                        }
                    }
                    Label {
                        Layout.preferredWidth: 110
                        horizontalAlignment: Text.AlignRight
                        text: row.amount
                        color: SolidTheme.onSurface
                    }
                    M3ComboBox {
                        objectName: "kindBox" + row.index
                        Layout.preferredWidth: 140
                        enabled: page.step === "preview" && !page.model.busy
                        model: page.model.kindLabels
                        currentIndex: row.kindIndex
                        Accessible.name: "Kind of " + row.description + ", " + row.date
                        Accessible.description: row.amount + ", " + row.status
                        onActivated: (choice) => page.model.setKind(row.index, choice)
                        onActiveFocusChanged: if (activeFocus) rows.positionViewAtIndex(row.index, ListView.Contain)
                    }
                }
            }

            Label {
                objectName: "reconciliation"
                Layout.fillWidth: true
                visible: page.step === "preview"
                text: page.model.reconciliation
                wrapMode: Text.Wrap
                color: SolidTheme.onSurfaceVariant
            }
        }
    }

    footnote: page.model.importBlockedReason
    leadingButtons: [
        M3Button {
            objectName: "chooseFileButton"
            kind: "text"
            visible: page.step !== "done"
            enabled: !page.model.busy
            text: page.step === "file" ? "Choose file…" : "Another file…"
            onClicked: page.model.chooseFile()
        },
        M3Button {
            objectName: "editColumnsButton"
            kind: "text"
            visible: page.step === "preview" && page.model.isCsv
            enabled: !page.model.busy
            text: "Columns…"
            onClicked: page.model.editColumns()
        }
    ]
    buttons: [
        M3Button {
            objectName: "cancelButton"
            kind: "text"
            visible: page.step !== "done"
            text: "Cancel"
            onClicked: page.close()
        },
        M3Button {
            id: previewButton
            objectName: "previewButton"
            kind: "filled"
            visible: page.step === "columns"
            text: "Preview"
            onClicked: page.model.readColumns()
        },
        M3Button {
            id: importButton
            objectName: "importButton"
            kind: "filled"
            visible: page.step === "preview"
            text: page.model.busy ? "Importing…" : "Import"
            enabled: page.model.canImport
            Accessible.description: page.model.importBlockedReason
            onClicked: page.model.importStatement()
        },
        M3Button {
            id: doneButton
            objectName: "doneButton"
            kind: "filled"
            visible: page.step === "done"
            text: "Close"
            onClicked: page.close()
        }
    ]

    onOpened: page.model.start()
}
