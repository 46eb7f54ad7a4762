import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Learning

// Flashcard review of the due cards: intro, the cards one by one, then the batch-complete
// or all-done view.
FocusScope {
    id: mode
    property alias store: session.store
    property string libraryName
    signal back

    implicitHeight: column.implicitHeight
    // Keys go to the session, one call each; the mode view holds the focus while open.
    focus: true
    Keys.onPressed: (event) => event.accepted = session.handleKey(event.key, event.modifiers)

    FlashcardSession {
        id: session
        onLeaveRequested: mode.back()
        Component.onCompleted: begin()
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 440)
        spacing: Theme.spaceLg

        // Intro.
        ColumnLayout {
            visible: session.phase === PracticeSession.Intro
            Layout.fillWidth: true
            spacing: Theme.spaceLg

            ActionButton {
                tone: "ghost"
                iconName: "arrow-left"
                text: " Back to Practice"
                onClicked: mode.back()
            }
            RowLayout {
                spacing: Theme.spaceSm
                AppText {
                    text: "Flashcard Review"
                    textSize: Theme.textXl
                    font.weight: Font.ExtraBold
                }
                AppText {
                    text: mode.libraryName
                    textSize: Theme.textSm
                    color: Theme.textSecondary
                }
            }
            CountTiles {
                Layout.fillWidth: true
                stats: session.stats
                loaded: session.statsLoaded
            }
            ActionButton {
                Layout.alignment: Qt.AlignHCenter
                tone: "primary"
                iconName: "play"
                text: " Start Review"
                enabled: session.canStart
                onClicked: session.startReview()
            }
            AppText {
                Layout.alignment: Qt.AlignHCenter
                visible: !session.canStart
                text: "No cards due for review. Come back later!"
                textSize: Theme.textSm
                color: Theme.textSecondary
            }
        }

        AppText {
            visible: session.phase === PracticeSession.Loading
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 60
            text: "Loading cards..."
            color: Theme.textSecondary
        }
        ErrorPanel {
            visible: session.phase === PracticeSession.Error
            Layout.fillWidth: true
            Layout.topMargin: 60
            title: "The cards could not be loaded"
            message: session.error
            backText: "Back to Practice"
            onRetry: session.retry()
            onBack: mode.back()
        }

        // Review.
        ColumnLayout {
            visible: session.phase === PracticeSession.Asking
            Layout.fillWidth: true
            spacing: Theme.spaceLg

            RowLayout {
                Layout.fillWidth: true
                ActionButton {
                    tone: "ghost"
                    iconName: "x"
                    text: " Exit"
                    onClicked: mode.back()
                }
                Item { Layout.fillWidth: true }
                AppText {
                    text: session.counter
                    textSize: Theme.textSm
                    font.weight: Font.Bold
                    color: Theme.textSecondary
                }
            }
            Flashcard {
                Layout.fillWidth: true
                session: session
            }
            // A rating that was not stored: the card stays to be rated again.
            ErrorPanel {
                visible: session.error !== ""
                Layout.fillWidth: true
                title: "The rating was not saved"
                message: session.error
                retryText: ""
            }
        }

        // Batch complete and all done.
        SessionComplete {
            visible: session.phase === PracticeSession.BatchComplete || session.phase === PracticeSession.Finished
            title: session.phase === PracticeSession.Finished ? "All done!" : "Batch Complete!"
            line: session.phase === PracticeSession.Finished ? "No cards due for review right now." : session.reviewedLine
            celebrate: session.phase === PracticeSession.Finished
            canContinue: session.phase === PracticeSession.BatchComplete
            onBack: mode.back()
            onNext: session.nextBatch()

            CountTiles {
                Layout.fillWidth: true
                stats: session.stats
                loaded: session.statsLoaded
            }
        }
    }
}
