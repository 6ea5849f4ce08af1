import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tessary.UiKit

// The frame around the app's pages: title bar, rail (wide) or drawer and bottom bar (narrow), the
// selected page and the status bar, configured by the app through the kit's settings types:
// the pages (SolidMenuItem), the title bar (SolidAppBarConfig), the status bar
// (SolidStatusBarConfig), the theme button (SolidThemeToggleConfig) and the about box
// (SolidAboutConfig).
Item {
    id: scaffold
    objectName: "solidScaffold"

    property list<SolidMenuItem> menu
    property SolidAppBarConfig appBar: SolidAppBarConfig {}
    property SolidStatusBarConfig statusBar: SolidStatusBarConfig {}
    property SolidThemeToggleConfig themeToggle: SolidThemeToggleConfig {}
    property SolidAboutConfig about: SolidAboutConfig {}
    readonly property SolidSecurityKeyStatus _keyStatus: statusBar.securityKeyStatus
    readonly property var _tabs: frame.navTabs(menu)
    // The app's word on the pod: a problem shown in place of "Logged In", and a notice with an
    // action at the end of the status bar (empty: hidden), pressed as statusNoticePressed().
    property string podProblem: ""
    property string statusNotice: ""
    property string statusNoticeName: statusNotice
    property string statusNoticeTip: ""
    readonly property alias model: frame
    // Where the lead puts the user's picture: 32 px in the profile button, 64 px in the drawer.
    readonly property Item profileAvatarSlot: profileButton.avatarSlot
    readonly property Item drawerAvatarSlot: drawerHeader.avatarSlot
    readonly property Item currentPage: pageLoader.item

    signal themeToggleRequested()
    signal keyItemPressed()
    signal loginItemPressed()
    signal loginTilePressed()
    signal statusNoticePressed()

    SolidScaffoldModel {
        id: frame
        width: scaffold.width
        pageCount: scaffold.menu.length
        defaultServer: scaffold.statusBar.serverInfo.serverUrl
        serverDisplay: scaffold.statusBar.serverInfo.displayText
        podProblem: scaffold.podProblem
        themeToggle: scaffold.themeToggle.enabled
        actionLabels: Array.from(scaffold.appBar.actions, a => a.label)
        actionIcons: Array.from(scaffold.appBar.actions, a => a.icon)
        changeLogUrl: scaffold.appBar.version.changeLogUrl
        showVersion: scaffold.appBar.version.shown
        keyKnown: scaffold._keyStatus !== null && scaffold._keyStatus.known
        keySaved: scaffold._keyStatus !== null && scaffold._keyStatus.saved
        backupAvailable: true
        profileName: SolidProfileNotifier.displayName
    }
    // The profile menu's entries that open other parts of the kit; the key manager's word goes to
    // the app's key status.
    Connections {
        target: frame
        function onProfileRequested() { SolidProfileNotifier.openEditor(scaffold, true) }
        function onBackupRequested() { SolidBackup.open(scaffold) }
        function onKeyStatusReported(saved) {
            if (scaffold._keyStatus)
                scaffold._keyStatus.keyStatusChanged(saved)
        }
    }

    function openKeyManager() {
        frame.openKeyManager(scaffold, scaffold._keyStatus ? scaffold._keyStatus.title : "")
    }
    function openAbout() { aboutLoader.active = true; aboutLoader.item.open() }
    function openPreferences() { preferencesLoader.active = true; preferencesLoader.item.open() }

    function _runButton(kind, index) {
        if (kind === "theme") {
            scaffold.themeToggleRequested()
            SolidThemeNotifier.toggleTheme()
        } else if (kind === "about") {
            scaffold.openAbout()
        } else if (index < scaffold.appBar.actions.length) {
            scaffold.appBar.actions[index].pressed()
        }
    }

    // The about button's name and tip; the box itself is made when first opened.
    SolidAboutModel {
        id: aboutTexts
        name: scaffold.about.applicationName
        legal: scaffold.about.applicationLegalese
        description: scaffold.about.description
        moreInfoUrl: scaffold.about.moreInfoUrl
    }

    // The dialogs are made when first opened, then kept: made at start they would hold up the
    // frame's first frame.
    Loader {
        id: aboutLoader
        active: false
        sourceComponent: SolidAboutDialog {
            name: scaffold.about.applicationName
            legal: scaffold.about.applicationLegalese
            description: scaffold.about.description
            moreInfoUrl: scaffold.about.moreInfoUrl
            iconName: scaffold.about.icon
            iconSize: scaffold.about.iconSize
        }
    }

    Loader {
        id: preferencesLoader
        active: false
        sourceComponent: SolidPreferencesDialog {}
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
                    text: scaffold.appBar.title
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    color: SolidTheme.onSurface
                }
                AbstractButton {
                    id: versionItem
                    objectName: "versionItem"
                    visible: frame.wide && frame.showVersion
                    text: frame.version
                    Accessible.name: "Version " + frame.version
                    Accessible.onPressAction: clicked()
                    Accessible.role: Accessible.Button
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    padding: 6
                    onClicked: frame.openChangeLog()
                    contentItem: Label {
                        text: versionItem.text
                        font.pixelSize: 12
                        color: SolidTheme.onSurfaceVariant
                    }
                    background: Rectangle {
                        radius: 4
                        color: versionItem.hovered ? SolidTheme.surfaceVariant : "transparent"
                    }
                    M3FocusRing { shown: versionItem.visualFocus }
                    MarkdownTip { text: frame.versionTooltip }
                }
                Repeater {
                    model: frame.barButtons
                    delegate: IconButton {
                        required property var modelData
                        objectName: modelData.kind === "theme" ? "themeButton"
                                  : modelData.kind === "about" ? "aboutButton" : modelData.id
                        iconName: modelData.kind === "theme" ? frame.themeIcon : modelData.icon
                        color: scaffold._iconColour
                        Accessible.name: modelData.kind === "theme" ? "Theme"
                                       : modelData.kind === "about" ? "About " + aboutTexts.displayName
                                       : modelData.label
                        onClicked: scaffold._runButton(modelData.kind, modelData.index)
                        MarkdownTip {
                            text: modelData.kind === "theme" ? frame.themeTooltip
                                : modelData.kind === "about" ? aboutTexts.buttonTip : modelData.label
                        }
                    }
                }
                IconButton {
                    id: overflowButton
                    objectName: "overflowButton"
                    visible: frame.overflowItems.length > 0
                    iconName: "more_vert"
                    color: scaffold._iconColour
                    Accessible.name: "More"
                    onClicked: overflowMenu.open()
                    MarkdownTip { text: frame.overflowTooltip }
                    Menu {
                        id: overflowMenu
                        objectName: "overflowMenu"
                        y: overflowButton.height
                        Repeater {
                            model: frame.overflowItems
                            delegate: MenuItem {
                                required property var modelData
                                objectName: "overflow_" + modelData.id
                                text: modelData.text
                                Accessible.name: text
                                Accessible.onPressAction: triggered()
                                onTriggered: {
                                    scaffold._runButton(modelData.kind, modelData.index)
                                    frame.recheckLoginFromOverflow(500)
                                }
                            }
                        }
                    }
                }
                SolidProfileButton {
                    id: profileButton
                    frame: frame
                    onPreferencesRequested: scaffold.openPreferences()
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

            SolidNavigationRail {
                visible: frame.wide
                Layout.fillHeight: true
                Layout.preferredWidth: 88
                pages: scaffold._tabs
                selectedIndex: frame.selectedIndex
                onSelected: (index) => frame.selectedIndex = index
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
                sourceComponent: scaffold.menu.length > frame.selectedIndex
                                 ? scaffold.menu[frame.selectedIndex].child : null
            }
        }

        SolidNavigationBar {
            visible: frame.showBottomBar
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            pages: scaffold._tabs
            selectedIndex: frame.selectedIndex
            onSelected: (index) => frame.selectedIndex = index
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
                            visible: frame.keyKnown
                            iconName: frame.keyIcon
                            text: frame.keyText
                            colour: frame.keySaved ? SolidTheme.success : SolidTheme.error
                            tip: frame.keyTooltip
                            onClicked: { scaffold.keyItemPressed(); scaffold.openKeyManager() }
                        }
                        Label {
                            visible: frame.keyKnown
                            text: "·"
                            color: SolidTheme.onSurfaceVariant
                        }
                        M3BusyIndicator {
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
                            colour: frame.loginHealthy ? SolidTheme.success : SolidTheme.error
                            tip: frame.loginTooltip
                            onClicked: scaffold.loginItemPressed()
                        }
                        Label {
                            visible: scaffold.statusNotice !== ""
                            text: "·"
                            color: SolidTheme.onSurfaceVariant
                        }
                        StatusItem {
                            objectName: "statusNotice"
                            visible: scaffold.statusNotice !== ""
                            iconName: "sync_problem"
                            text: scaffold.statusNotice
                            Accessible.name: scaffold.statusNoticeName
                            colour: SolidTheme.error
                            tip: scaffold.statusNoticeTip
                            onClicked: scaffold.statusNoticePressed()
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

            SolidDrawerHeader {
                id: drawerHeader
                Layout.fillWidth: true
                Layout.margins: 16
                frame: frame
                // The drawer's picture opens the profile alone, without the preference sections.
                onPictureTapped: { drawer.close(); SolidProfileNotifier.openEditor(scaffold, false) }
            }

            Repeater {
                model: frame.drawerListsPages ? scaffold._tabs : []
                delegate: ItemDelegate {
                    id: drawerEntry
                    required property var modelData
                    required property int index
                    readonly property bool selected: frame.selectedIndex === index
                    objectName: "drawerEntry_" + index
                    Layout.fillWidth: true
                    Accessible.name: modelData.title
                    Accessible.onPressAction: clicked()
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
                visible: frame.keyKnown
                iconName: frame.keyIcon
                text: frame.keyText
                colour: frame.keySaved ? SolidTheme.success : SolidTheme.error
                tip: frame.keyTileTooltip
                onClicked: { drawer.close(); scaffold.keyItemPressed(); scaffold.openKeyManager() }
            }
            DrawerTile {
                objectName: "drawerLoginTile"
                iconName: frame.loggedIn ? "login" : "logout"
                text: frame.loginText
                colour: frame.loginHealthy ? SolidTheme.success : SolidTheme.error
                tip: frame.loginTileTooltip
                onClicked: { drawer.close(); scaffold.loginTilePressed() }
            }
            DrawerTile {
                objectName: "drawerStatusNotice"
                visible: scaffold.statusNotice !== ""
                iconName: "sync_problem"
                text: scaffold.statusNotice
                Accessible.name: scaffold.statusNoticeName
                colour: SolidTheme.error
                tip: scaffold.statusNoticeTip
                onClicked: { drawer.close(); scaffold.statusNoticePressed() }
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
        Accessible.onPressAction: clicked()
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
        Accessible.onPressAction: clicked()
        focusPolicy: Qt.StrongFocus
        contentItem: RowLayout {
            spacing: 16
            MaterialIcon { name: tile.iconName; size: 22; color: tile.colour }
            Label { Layout.fillWidth: true; text: tile.text; color: tile.colour }
        }
        MarkdownTip { text: tile.tip }
    }
}
