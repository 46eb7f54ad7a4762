import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Learning

// The Practice tab: the selection view, or the mode chosen there. Opens on the selection
// view each time the tab is shown; a mode's back action returns to it.
FocusScope {
    id: view
    property var libraryId
    property string language: "ru"

    implicitHeight: modeLoader.implicitHeight

    PracticeStore {
        id: practice
        libraryId: view.libraryId
        language: view.language
    }
    LibraryStore {
        id: libraries
    }
    PracticeOverview {
        id: overview
        store: practice
        libraries: libraries
    }

    Loader {
        id: modeLoader
        width: parent.width
        focus: true
        sourceComponent: overview.mode === "flashcard" ? flashcards
                       : overview.mode === "quiz" ? quiz
                       : overview.mode === "review" ? review
                       : selection
    }

    Component {
        id: selection

        ColumnLayout {
            spacing: 0
            focus: true
            Keys.onPressed: (event) => event.accepted = overview.handleKey(event.key, event.modifiers)

            AppText {
                text: "Practice"
                textSize: Theme.text2xl
                font.weight: Font.ExtraBold
            }
            AppText {
                Layout.topMargin: Theme.spaceXs
                text: "Active library: " + overview.libraryName
                textSize: Theme.textSm
                color: Theme.textSecondary
            }

            ErrorPanel {
                Layout.topMargin: Theme.spaceLg
                Layout.maximumWidth: 800
                Layout.fillWidth: true
                visible: !overview.loading && overview.error !== ""
                title: "The counts could not be loaded"
                message: overview.error
                onRetry: overview.reload()
            }

            RowLayout {
                Layout.topMargin: Theme.spaceLg
                Layout.maximumWidth: 800
                Layout.fillWidth: true
                spacing: Theme.spaceMd
                visible: overview.statsLoaded

                StatTile {
                    Layout.fillWidth: true
                    value: NumberFormat.count(overview.stats.total)
                    label: "Total"
                }
                StatTile {
                    Layout.fillWidth: true
                    value: NumberFormat.count(overview.stats.learned)
                    label: "Learned"
                    valueColor: Theme.accentSuccess
                }
                StatTile {
                    Layout.fillWidth: true
                    value: NumberFormat.count(overview.stats.due)
                    label: "Due now"
                    valueColor: Theme.accentWarning
                }
                StatTile {
                    Layout.fillWidth: true
                    value: overview.progress
                    label: "Progress"
                    valueColor: Theme.accent
                }
            }

            GridLayout {
                Layout.topMargin: 48
                Layout.maximumWidth: 800
                Layout.fillWidth: true
                columns: 2
                columnSpacing: Theme.spaceMd
                rowSpacing: Theme.spaceMd

                Repeater {
                    model: overview.modes
                    delegate: ModeCard {
                        required property practiceMode modelData
                        required property int index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        mode: modelData
                        keyboardCurrent: index === overview.current
                        onChosen: overview.choose(modelData.mode)
                    }
                }
            }
        }
    }

    Component {
        id: flashcards
        FlashcardMode {
            focus: true
            store: practice
            libraryName: overview.libraryName
            onBack: overview.back()
        }
    }
    Component {
        id: quiz
        QuizMode {
            focus: true
            store: practice
            onBack: overview.back()
        }
    }
    Component {
        id: review
        ReviewMode {
            focus: true
            store: practice
            onBack: overview.back()
        }
    }
}
