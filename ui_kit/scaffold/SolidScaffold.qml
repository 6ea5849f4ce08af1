import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// The frame around the app's pages: title bar, rail (wide) or drawer and bottom bar (narrow), the
// selected page and the status bar. Each page is {title, icon, tooltip, component}; each action
// {icon, label} and pressing one emits actionTriggered(index).
Item {
    id: scaffold
    objectName: "solidScaffold"

    property var pages: []
    property var actions: []
    property string title: ""
    property bool themeToggle: true
    property string defaultServer: ""
    property bool keyStatusConfigured: true
    readonly property alias model: frame
    readonly property Item currentPage: pageLoader.item

    signal actionTriggered(int index)
    signal themeToggleRequested()
    signal keyItemPressed()
    signal loginItemPressed()

    SolidScaffoldModel {
        id: frame
        width: scaffold.width
        pageCount: scaffold.pages.length
        defaultServer: scaffold.defaultServer
    }

    readonly property color _iconColour: frame.loggedIn ? SolidTheme.primary : SolidTheme.onSurfaceVariant

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Title bar.
        Rectangle {
            objectName: "titleBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: SolidTheme.surface

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: frame.wide ? 16 : 4
                anchors.rightMargin: 8
                spacing: 4

                IconButton {
                    objectName: "menuButton"
                    visible: !frame.wide
                    iconName: frame.menuIcon
                    color: scaffold._iconColour
                    Accessible.name: "Menu"
                    onClicked: drawer.open()
                    MarkdownTip { text: frame.menuTooltip }
                }
                Label {
                    objectName: "titleLabel"
                    Layout.fillWidth: true
                    text: scaffold.title
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    color: SolidTheme.onSurface
                }
                Repeater {
                    model: scaffold.actions
                    delegate: IconButton {
                        required property var modelData
                        required property int index
                        objectName: "action_" + index
                        iconName: modelData.icon
                        color: scaffold._iconColour
                        Accessible.name: modelData.label
                        onClicked: scaffold.actionTriggered(index)
                        MarkdownTip { text: modelData.label }
                    }
                }
                IconButton {
                    objectName: "themeButton"
                    visible: scaffold.themeToggle
                    iconName: frame.themeIcon
                    color: scaffold._iconColour
                    Accessible.name: "Theme"
                    onClicked: scaffold.themeToggleRequested()
                    MarkdownTip { text: frame.themeTooltip }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: SolidTheme.outlineVariant
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Navigation rail (wide windows).
            ScrollView {
                objectName: "navigationRail"
                visible: frame.wide
                Layout.fillHeight: true
                Layout.preferredWidth: 88
                contentWidth: availableWidth
                clip: true
                ColumnLayout {
                    width: 88
                    spacing: 4
                    Item { Layout.preferredHeight: 8 }
                    Repeater {
                        model: scaffold.pages
                        delegate: ItemDelegate {
                            id: railEntry
                            required property var modelData
                            required property int index
                            readonly property bool selected: frame.selectedIndex === index
                            objectName: "railEntry_" + index
                            Layout.fillWidth: true
                            Layout.preferredHeight: 64
                            Accessible.name: modelData.title
                            Accessible.role: Accessible.PageTab
                            focusPolicy: Qt.StrongFocus
                            Accessible.selected: selected
                            onClicked: frame.selectedIndex = index
                            background: Item {}
                            contentItem: ColumnLayout {
                                spacing: 2
                                Rectangle {
                                    Layout.alignment: Qt.AlignHCenter
                                    Layout.preferredWidth: 56
                                    Layout.preferredHeight: 32
                                    radius: 16
                                    color: railEntry.selected ? SolidTheme.secondaryContainer
                                                              : railEntry.hovered ? SolidTheme.surfaceVariant : "transparent"
                                    MaterialIcon {
                                        anchors.centerIn: parent
                                        name: railEntry.modelData.icon
                                        size: 24
                                        color: railEntry.selected ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                                    }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    text: railEntry.modelData.title
                                    font.pixelSize: 11
                                    font.bold: railEntry.selected
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    color: railEntry.selected ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                                }
                            }
                            MarkdownTip { text: railEntry.modelData.tooltip }
                        }
                    }
                }
            }

            Rectangle {
                visible: frame.wide
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: SolidTheme.outlineVariant
            }

            Loader {
                id: pageLoader
                objectName: "pageHolder"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: scaffold.pages.length > frame.selectedIndex
                                 ? scaffold.pages[frame.selectedIndex].component : null
            }
        }

        // Bottom bar (narrow windows).
        Rectangle {
            objectName: "bottomBar"
            visible: frame.showBottomBar
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            color: SolidTheme.surface
            Rectangle {
                width: parent.width
                height: 1
                color: SolidTheme.outlineVariant
            }
            RowLayout {
                anchors.fill: parent
                spacing: 0
                Repeater {
                    model: scaffold.pages
                    delegate: ItemDelegate {
                        id: barEntry
                        required property var modelData
                        required property int index
                        readonly property bool selected: frame.selectedIndex === index
                        objectName: "bottomEntry_" + index
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Accessible.name: modelData.title
                        Accessible.role: Accessible.PageTab
                        focusPolicy: Qt.StrongFocus
                        Accessible.selected: selected
                        onClicked: frame.selectedIndex = index
                        background: Item {}
                        contentItem: ColumnLayout {
                            spacing: 2
                            Rectangle {
                                Layout.alignment: Qt.AlignHCenter
                                Layout.preferredWidth: 56
                                Layout.preferredHeight: 28
                                radius: 14
                                color: barEntry.selected ? SolidTheme.secondaryContainer : "transparent"
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    name: barEntry.modelData.icon
                                    size: 22
                                    color: barEntry.selected ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: barEntry.modelData.title
                                font.pixelSize: 12
                                font.bold: barEntry.selected
                                elide: Text.ElideRight
                                color: barEntry.selected ? SolidTheme.primary : SolidTheme.onSurfaceVariant
                            }
                        }
                        MarkdownTip { text: barEntry.modelData.tooltip }
                    }
                }
            }
        }

        // Status bar (wide windows): one row from 800, two rows below.
        Rectangle {
            objectName: "statusBar"
            visible: frame.wide
            Layout.fillWidth: true
            Layout.preferredHeight: frame.statusBarHeight
            color: SolidTheme.surface

            Rectangle {
                width: parent.width
                height: 1
                color: SolidTheme.outlineVariant
            }

            GridLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                columns: frame.statusBarOneRow ? 2 : 1
                rowSpacing: 0
                columnSpacing: 8

                StatusItem {
                    objectName: "serverItem"
                    Layout.fillWidth: true
                    iconName: "dns"
                    text: frame.serverText
                    colour: SolidTheme.primary
                    tip: frame.serverTooltip
                    onClicked: frame.openServer()
                }

                Flickable {
                    Layout.fillWidth: !frame.statusBarOneRow
                    Layout.preferredWidth: statusRow.implicitWidth
                    Layout.preferredHeight: statusRow.implicitHeight
                    contentWidth: statusRow.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    interactive: contentWidth > width
                    clip: true
                    RowLayout {
                        id: statusRow
                        spacing: 6
                        StatusItem {
                            objectName: "keyItem"
                            visible: scaffold.keyStatusConfigured && frame.keyKnown
                            iconName: frame.keyIcon
                            text: frame.keyText
                            colour: frame.keySaved ? SolidTheme.success : SolidTheme.error
                            tip: frame.keyTooltip
                            onClicked: scaffold.keyItemPressed()
                        }
                        Label {
                            visible: scaffold.keyStatusConfigured && frame.keyKnown
                            text: "·"
                            color: SolidTheme.onSurfaceVariant
                        }
                        BusyIndicator {
                            visible: !frame.loginKnown
                            running: visible
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                        }
                        StatusItem {
                            objectName: "loginItem"
                            visible: frame.loginKnown
                            iconName: "circle"
                            iconSize: 10
                            text: frame.loginText
                            colour: frame.loggedIn ? SolidTheme.success : SolidTheme.error
                            tip: frame.loginTooltip
                            onClicked: scaffold.loginItemPressed()
                        }
                    }
                }
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "navigationDrawer"
        width: Math.min(320, scaffold.width * 0.85)
        height: scaffold.height
        edge: Qt.LeftEdge
        interactive: !frame.wide

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 4
                Rectangle {
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64
                    radius: 32
                    color: SolidTheme.primaryContainer
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "person"
                        size: 40
                        color: SolidTheme.onPrimaryContainer
                    }
                }
                Label {
                    objectName: "drawerName"
                    Layout.fillWidth: true
                    text: frame.displayName
                    font.bold: true
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    color: SolidTheme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: frame.webIdDisplay
                    elide: Text.ElideMiddle
                    color: SolidTheme.onSurfaceVariant
                }
            }

            Repeater {
                model: frame.drawerListsPages ? scaffold.pages : []
                delegate: ItemDelegate {
                    id: drawerEntry
                    required property var modelData
                    required property int index
                    readonly property bool selected: frame.selectedIndex === index
                    objectName: "drawerEntry_" + index
                    Layout.fillWidth: true
                    Accessible.name: modelData.title
                    Accessible.role: Accessible.PageTab
                    focusPolicy: Qt.StrongFocus
                    Accessible.selected: selected
                    highlighted: selected
                    onClicked: { frame.selectedIndex = index; drawer.close() }
                    contentItem: RowLayout {
                        spacing: 16
                        MaterialIcon { name: drawerEntry.modelData.icon; size: 22; color: SolidTheme.onSurfaceVariant }
                        Label {
                            Layout.fillWidth: true
                            text: drawerEntry.modelData.title
                            font.bold: drawerEntry.selected
                            color: SolidTheme.onSurface
                        }
                    }
                    MarkdownTip { text: drawerEntry.modelData.tooltip }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                color: SolidTheme.outlineVariant
            }

            DrawerTile {
                objectName: "drawerKeyTile"
                visible: scaffold.keyStatusConfigured && frame.keyKnown
                iconName: frame.keyIcon
                text: frame.keyText
                colour: frame.keySaved ? SolidTheme.success : SolidTheme.error
                tip: frame.keyTileTooltip
                onClicked: { drawer.close(); scaffold.keyItemPressed() }
            }
            DrawerTile {
                objectName: "drawerLoginTile"
                iconName: frame.loggedIn ? "login" : "logout"
                text: frame.loginText
                colour: frame.loggedIn ? SolidTheme.success : SolidTheme.error
                tip: frame.loginTileTooltip
                onClicked: { drawer.close(); scaffold.loginItemPressed() }
            }
            Item { Layout.fillHeight: true }
        }
    }

    component StatusItem: AbstractButton {
        id: item
        property string iconName
        property int iconSize: 16
        property color colour
        property string tip
        Accessible.name: text
        Accessible.role: Accessible.Button
        implicitHeight: 28
        implicitWidth: itemRow.implicitWidth + 8
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        background: Rectangle {
            radius: 4
            color: item.hovered || item.activeFocus ? SolidTheme.outlineVariant : "transparent"
        }
        contentItem: RowLayout {
            id: itemRow
            spacing: 6
            MaterialIcon { name: item.iconName; size: item.iconSize; color: item.colour; Layout.leftMargin: 4 }
            Label {
                Layout.fillWidth: true
                text: item.text
                color: item.colour
                elide: Text.ElideRight
                font.pixelSize: 13
            }
        }
        MarkdownTip { text: item.tip }
    }

    component DrawerTile: ItemDelegate {
        id: tile
        property string iconName
        property color colour
        property string tip
        Layout.fillWidth: true
        Accessible.name: text
        focusPolicy: Qt.StrongFocus
        contentItem: RowLayout {
            spacing: 16
            MaterialIcon { name: tile.iconName; size: 22; color: tile.colour }
            Label { Layout.fillWidth: true; text: tile.text; color: tile.colour }
        }
        MarkdownTip { text: tile.tip }
    }
}
