import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// The libraries list: built-in libraries, then custom ones, as cards. A click on a card
// activates its library; "View" opens it; custom cards can be deleted.
Item {
    id: view
    property var activeLibraryId
    property string language: "ru"
    signal openLibrary(int id)
    signal activate(int id)
    signal create

    // Later reloads (after a delete) keep the list in place.
    readonly property bool firstLoad: libraries.loading && libraries.libraries.length === 0
    readonly property bool failed: !libraries.loading && libraries.error !== ""
    implicitHeight: firstLoad ? loadingText.implicitHeight : failed ? failure.implicitHeight : column.implicitHeight

    LibraryStore {
        id: libraries
    }
    LibraryCatalog {
        id: catalog
        store: libraries
    }

    AppText {
        id: loadingText
        visible: view.firstLoad
        text: "Loading libraries..."
        color: Theme.textMuted
    }

    ErrorPanel {
        id: failure
        width: parent.width
        visible: view.failed
        title: "The libraries could not be loaded"
        message: libraries.error
        onRetry: libraries.refresh()
    }

    ColumnLayout {
        id: column
        width: parent.width
        visible: !view.firstLoad && !view.failed
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: Theme.spaceXl
            spacing: Theme.spaceMd
            AppText {
                Layout.alignment: Qt.AlignBaseline
                text: "Word Libraries"
                textSize: Theme.textXl
                font.weight: Font.Bold
            }
            AppText {
                Layout.alignment: Qt.AlignBaseline
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: "Tap a library to activate it for overlay and practice"
                textSize: Theme.textSm
                color: Theme.textMuted
            }
            AppButton {
                id: createButton
                text: "Create Library"
                topPadding: Theme.spaceSm
                bottomPadding: Theme.spaceSm
                leftPadding: Theme.spaceMd
                rightPadding: Theme.spaceMd
                contentItem: Row {
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "plus"
                        size: 16
                        color: Theme.textOnAccent
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: createButton.text
                        textSize: Theme.textSm
                        font.weight: Font.DemiBold
                        color: Theme.textOnAccent
                        Accessible.ignored: true
                    }
                }
                background: Rectangle {
                    radius: Theme.radiusSm
                    color: createButton.hovered ? Theme.accentHover : Theme.accent
                }
                onClicked: view.create()
            }
        }

        LibraryGrid {
            Layout.fillWidth: true
            cards: catalog.builtin
            activeLibraryId: view.activeLibraryId
            language: view.language
            onActivated: id => view.activate(id)
            onViewRequested: id => view.openLibrary(id)
        }

        AppText {
            visible: catalog.custom.count > 0
            Layout.topMargin: 28
            Layout.bottomMargin: 12
            text: "Custom Libraries"
            textSize: Theme.textBase
            font.weight: Font.DemiBold
            color: Theme.textSecondary
        }
        LibraryGrid {
            Layout.fillWidth: true
            cards: catalog.custom
            activeLibraryId: view.activeLibraryId
            language: view.language
            onActivated: id => view.activate(id)
            onViewRequested: id => view.openLibrary(id)
            onDeleteRequested: (id, name) => deleteDialog.ask(id, name)
        }
    }

    ConfirmDialog {
        id: deleteDialog
        property int libraryId: -1
        title: "Delete Library"
        before: "Are you sure you want to delete "
        after: "? All words and progress will be permanently removed."
        confirmText: "Delete"
        onConfirmed: libraries.deleteLibrary(libraryId)

        function ask(id, name) {
            libraryId = id
            emphasis = name
            open()
        }
    }
}
