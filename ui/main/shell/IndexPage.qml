import QtQuick
import QtQuick.Controls
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Learning
import Mirvo.Ui

// The main window's page: waits for the store and the settings, then shows the tab bar
// and the content card. Screens fill the card as they arrive.
Rectangle {
    id: root
    color: Theme.bgPrimary

    // Handed to the screens: the library list marks it, practice works on it.
    readonly property var activeLibraryId: settings.activeLibraryId
    readonly property string language: settings.targetLanguage
    readonly property SettingsStore settingsStore: settings
    // The part of the current screen that the page's scroller shows, in the screen's own
    // coordinates: long lists build only the rows there.
    property real screenViewTop: 0
    property real screenViewHeight: height

    // Activation, for the library list.
    function activateLibrary(id) {
        settings.activateLibrary(id)
    }

    DatabaseGate {
        id: gate
    }
    SettingsStore {
        id: settings
        onSettingsChanged: AppFonts.follow(settings.appFont)
    }
    Navigation {
        id: navigation
        objectName: "navigation"
    }

    Spinner {
        anchors.centerIn: parent
        visible: gate.error === "" && (!gate.ready || settings.loading)
    }

    ErrorPanel {
        anchors.centerIn: parent
        width: parent.width - 80
        visible: gate.ready && !settings.loading && settings.error !== ""
        title: "The settings could not be loaded"
        message: settings.error
        onRetry: settings.refresh()
    }

    AppText {
        anchors.centerIn: parent
        width: parent.width - 80
        visible: gate.error !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Database error: " + gate.error
        color: Theme.error
    }

    Loader {
        anchors.fill: parent
        focus: true
        active: gate.ready && !settings.loading && settings.error === ""
        sourceComponent: shell
    }

    Component {
        id: librariesScreen
        LibrariesView {
            activeLibraryId: root.activeLibraryId
            language: root.language
            onOpenLibrary: id => navigation.openLibrary(id)
            onActivate: id => root.activateLibrary(id)
            onCreate: navigation.openCreate()
        }
    }
    Component {
        id: libraryDetailScreen
        LibraryDetail {
            libraryId: navigation.selectedLibrary
            language: root.language
            settings: root.settingsStore
            viewTop: root.screenViewTop
            viewHeight: root.screenViewHeight
            onBack: navigation.back()
        }
    }
    Component {
        id: createLibraryScreen
        CreateLibrary {
            settings: root.settingsStore
            onBack: navigation.back()
            onFinish: id => navigation.finishCreate(id)
        }
    }
    Component {
        id: statisticsScreen
        StatisticsView {
            language: root.language
        }
    }
    Component {
        id: settingsScreen
        SettingsView {
            settings: root.settingsStore
        }
    }
    Component {
        id: practiceScreen
        PracticeView {
            focus: true
            libraryId: root.activeLibraryId
            language: root.language
        }
    }

    Component {
        id: shell

        Item {
            DotPattern {
                anchors.fill: parent
            }

            // Ctrl+1 to Ctrl+4 open the tabs in their bar's order.
            Shortcut {
                sequence: "Ctrl+1"
                onActivated: navigation.selectTab("libraries")
            }
            Shortcut {
                sequence: "Ctrl+2"
                onActivated: navigation.selectTab("practice")
            }
            Shortcut {
                sequence: "Ctrl+3"
                onActivated: navigation.selectTab("statistics")
            }
            Shortcut {
                sequence: "Ctrl+4"
                onActivated: navigation.selectTab("settings")
            }

            Flickable {
                id: scroller
                objectName: "page-scroller"
                anchors.fill: parent
                contentHeight: column.height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    width: 5
                    contentItem: Rectangle {
                        radius: width / 2
                        color: parent.hovered ? Theme.scrollThumbHover : Theme.scrollThumb
                    }
                }

                Column {
                    id: column
                    width: scroller.width

                    // The band around the tab bar and the wordmark stand in for a title bar:
                    // a drag there moves the window, a double click maximises or restores it.
                    Item {
                        id: titleBand
                        width: parent.width
                        height: tabBar.height + 2 * Theme.spaceLg
                        containmentMask: WindowBand {
                            id: windowBand
                            band: titleBand
                            bar: tabBar
                            wordmark: wordmarkText
                        }
                        DragHandler {
                            objectName: "window-drag"
                            target: null
                            onActiveChanged: if (active) windowBand.move()
                        }
                        TapHandler {
                            onDoubleTapped: windowBand.toggleMaximised()
                        }

                        Rectangle {
                            id: tabBar
                            anchors.centerIn: parent
                            width: Math.min(parent.width - 2 * Theme.spaceLg, 900)
                            height: 56
                            color: Theme.bgSecondary
                            border.color: Theme.border
                            radius: Theme.radiusLg

                            AppText {
                                id: wordmarkText
                                anchors.left: parent.left
                                anchors.leftMargin: Theme.spaceMd
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Mirvo"
                                textSize: Theme.textXl
                                font.weight: Font.ExtraBold
                                color: Theme.textBright
                                Accessible.role: Accessible.Graphic
                            }

                            Row {
                                anchors.centerIn: parent
                                spacing: 2
                                Repeater {
                                    model: [
                                        { id: "libraries", label: "Libraries", icon: "book-open" },
                                        { id: "practice", label: "Practice", icon: "target" },
                                        { id: "statistics", label: "My Progress", icon: "chart-column" },
                                        { id: "settings", label: "Settings", icon: "settings" }
                                    ]
                                    delegate: TabPill {
                                        required property var modelData
                                        label: modelData.label
                                        icon: modelData.icon
                                        current: navigation.tab === modelData.id
                                        onActivated: navigation.selectTab(modelData.id)
                                    }
                                }
                            }
                        }
                    }

                    // The content card shows the current screen; a screen left is discarded
                    // and built again, with fresh data, on return.
                    Rectangle {
                        id: card
                        objectName: "content-" + navigation.view
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width - 2 * Theme.spaceLg, 900)
                        height: Math.max(760, screen.implicitHeight + 2 * Theme.spaceXl)
                        color: Theme.bgCard
                        border.color: Theme.border
                        radius: Theme.radiusXl

                        Loader {
                            id: screen
                            focus: true
                            x: Theme.spaceXl
                            y: Theme.spaceXl
                            width: parent.width - 2 * Theme.spaceXl
                            Binding {
                                target: root
                                property: "screenViewTop"
                                value: scroller.contentY - card.y - screen.y
                            }
                            Binding {
                                target: root
                                property: "screenViewHeight"
                                value: scroller.height
                            }
                            sourceComponent: navigation.view === "practice" ? practiceScreen
                                           : navigation.view === "libraries" ? librariesScreen
                                           : navigation.view === "library-detail" ? libraryDetailScreen
                                           : navigation.view === "library-create" ? createLibraryScreen
                                           : navigation.view === "settings" ? settingsScreen
                                           : navigation.view === "statistics" ? statisticsScreen
                                           : null
                        }
                    }

                    Item {
                        width: 1
                        height: 60
                    }
                }
            }
        }
    }
}
