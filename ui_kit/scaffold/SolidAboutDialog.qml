import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tessary.UiKit

// The about box: name, version, icon, legal line, the description in Markdown, then More Info (when
// an address is given) and Feedback (not offered yet, so always disabled).
M3Dialog {
    id: dialog
    objectName: "aboutDialog"

    property alias name: about.name
    property alias legal: about.legal
    property alias description: about.description
    property alias moreInfoUrl: about.moreInfoUrl
    // The app's icon: a Material icon by name, drawn `iconSize` square in the primary colour.
    property string iconName: ""
    property int iconSize: 64
    readonly property alias model: about

    SolidAboutModel { id: about }

    title: "About " + about.displayName
    maxWidth: 600
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    // The text scrolls; the divider and the buttons stay in view below it.
    contentItem: ColumnLayout {
        spacing: 12
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(column.implicitHeight, (dialog.parent ? dialog.parent.height : 800) - 300)
            implicitWidth: Math.min(600, column.implicitWidth)
            contentWidth: availableWidth
            clip: true
            ColumnLayout {
                id: column
                width: parent.width
                spacing: 12
                RowLayout {
                    spacing: 16
                    MaterialIcon {
                        objectName: "aboutIcon"
                        visible: dialog.iconName !== ""
                        name: dialog.iconName
                        size: dialog.iconSize
                        color: SolidTheme.primary
                        Layout.preferredWidth: dialog.iconSize
                        Layout.preferredHeight: dialog.iconSize
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        spacing: 2
                        Label {
                            objectName: "aboutName"
                            text: about.displayName
                            font.pixelSize: 22
                            font.bold: true
                            color: SolidTheme.onSurface
                        }
                        Label {
                            objectName: "aboutVersion"
                            text: about.versionText
                            color: SolidTheme.onSurfaceVariant
                        }
                    }
                }
                Label {
                    objectName: "aboutLegal"
                    Layout.fillWidth: true
                    text: about.legalText.trim()
                    wrapMode: Text.Wrap
                    color: SolidTheme.onSurfaceVariant
                }
                Label {
                    objectName: "aboutDescription"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 540
                    text: about.descriptionMarkdown
                    textFormat: Text.MarkdownText
                    wrapMode: Text.Wrap
                    color: SolidTheme.onSurface
                    linkColor: SolidTheme.primary
                    onLinkActivated: (link) => about.openLink(link)
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: SolidTheme.outlineVariant
        }
        RowLayout {
            spacing: 8
            M3Button {
                objectName: "moreInfoButton"
                visible: about.moreInfoUrl !== ""
                kind: "tonal"
                iconName: "open_in_new"
                text: "More Info"
                Accessible.name: text
                onClicked: about.openMoreInfo()
                MarkdownTip { text: about.moreInfoTip }
            }
            // Disabled buttons take no hover: the tip sits on a holder around it.
            Item {
                implicitWidth: feedbackButton.implicitWidth
                implicitHeight: feedbackButton.implicitHeight
                M3Button {
                    id: feedbackButton
                    objectName: "feedbackButton"
                    kind: "text"
                    iconName: "feedback"
                    text: "Feedback"
                    enabled: false
                    Accessible.name: text
                }
                MarkdownTip { text: about.feedbackTip }
            }
        }
    }

    buttons: [
        M3Button {
            objectName: "aboutCloseButton"
            kind: "text"
            text: "Close"
            Accessible.name: text
            onClicked: dialog.close()
        }
    ]
}
