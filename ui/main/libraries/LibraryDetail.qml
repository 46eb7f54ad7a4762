import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// One library's words with their status; progress can be reset and, for a custom library,
// words added and deleted.
Item {
    id: view
    property int libraryId
    property string language: "ru"
    property SettingsStore settings
    // The part of this view the page shows.
    property real viewTop: 0
    property real viewHeight: height
    signal back

    readonly property var library: libraries.libraries.find(row => row.id === view.libraryId)
    readonly property bool custom: library !== undefined && library.is_custom === 1
    property bool adding: false

    implicitHeight: column.implicitHeight

    LibraryStore {
        id: libraries
    }
    LibraryWords {
        id: words
        libraryId: view.libraryId
        language: view.language
    }
    WordStore {
        id: wordStore
        libraryId: view.custom ? view.libraryId : undefined
        listsWords: false // the table lists them
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        ActionButton {
            Layout.bottomMargin: Theme.spaceLg
            tone: "ghost"
            iconName: "arrow-left"
            text: "Back to Libraries"
            font.weight: Font.Medium
            onClicked: view.back()
        }
        AppText {
            Layout.bottomMargin: Theme.spaceXs
            text: view.library ? view.library.name : "Library"
            textSize: Theme.textXl
            font.weight: Font.Bold
        }
        RowLayout {
            Layout.bottomMargin: Theme.spaceXl
            spacing: Theme.spaceMd
            AppText {
                text: words.summary
                textSize: Theme.textSm
                color: Theme.textMuted
            }
            DetailButton {
                visible: view.custom
                text: "ADD WORD"
                iconName: "plus"
                lit: !view.adding
                onClicked: view.adding = !view.adding
            }
            DetailButton {
                visible: view.custom
                text: "IMPORT"
                iconName: "upload"
                onClicked: importPanel.chooseFile()
            }
            DetailButton {
                text: "RESET PROGRESS"
                iconName: "rotate-ccw"
                dangerHover: true
                onClicked: resetDialog.open()
            }
            ExportButton {
                libraryId: view.libraryId
                libraryName: view.library ? view.library.name : ""
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.bottomMargin: 20
            active: view.adding && view.custom
            visible: active
            sourceComponent: AddWordForm {
                settings: view.settings
                words: wordStore
                onAdded: table.model.loadAdded() // `words` here is the form's own store
            }
        }
        ImportPanel {
            id: importPanel
            Layout.fillWidth: true
            Layout.bottomMargin: 20
            enabled: view.custom
            libraryId: view.custom ? view.libraryId : 0
            settings: view.settings
            dropTarget: view
            onImported: words.reload()
        }

        // Only the first load hides the table: a reload keeps it, and the page's position.
        Spinner {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            Layout.bottomMargin: 40
            visible: words.loading && words.count === 0
        }
        ErrorPanel {
            Layout.fillWidth: true
            Layout.topMargin: 40
            visible: !words.loading && words.error !== ""
            title: "The words could not be loaded"
            message: words.error
            backText: "Back to Libraries"
            onRetry: words.reload()
            onBack: view.back()
        }

        WordTable {
            id: table
            Layout.fillWidth: true
            viewTop: view.viewTop - y
            viewHeight: view.viewHeight
            visible: words.error === "" && !(words.loading && words.count === 0)
            model: words
            custom: view.custom
            onDeleteRequested: id => words.deleteWord(id)
        }
    }

    ConfirmDialog {
        id: resetDialog
        title: "Reset Progress"
        before: "This will reset all learning progress for "
        emphasis: view.library ? view.library.name : "this library"
        after: ". All words will return to \"New\" status. This action cannot be undone."
        confirmText: "Reset"
        blurBackdrop: true
        panelRadius: Theme.radiusMd
        buttonRadius: Theme.radiusSm
        onConfirmed: words.resetProgress()
    }
}
