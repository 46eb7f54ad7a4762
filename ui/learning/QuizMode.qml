import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Learning

// Quick quiz: an English word and up to five translations to choose from.
FocusScope {
    id: mode
    property alias store: session.store
    signal back

    implicitHeight: column.implicitHeight
    // Keys go to the session, one call each; the mode view holds the focus while open.
    focus: true
    Keys.onPressed: (event) => event.accepted = session.handleKey(event.key, event.modifiers)

    QuizSession {
        id: session
        onLeaveRequested: mode.back()
        Component.onCompleted: begin()
    }

    Spinner {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 80
        visible: session.phase === PracticeSession.Loading
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 480)
        spacing: 0

        ErrorPanel {
            visible: session.phase === PracticeSession.Error
            Layout.fillWidth: true
            Layout.topMargin: 60
            title: "The words could not be loaded"
            message: session.error
            backText: "Back to Practice"
            onRetry: session.retry()
            onBack: mode.back()
        }

        // The question.
        ColumnLayout {
            visible: session.phase === PracticeSession.Asking
            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spaceMd
                ActionButton {
                    tone: "ghost"
                    iconName: "x"
                    text: " Exit"
                    onClicked: mode.back()
                }
                Item { Layout.fillWidth: true }
                Counter { icon: "check"; value: session.correct; tint: Theme.accentSuccess }
                Counter { icon: "x"; value: session.wrong; tint: Theme.accentDanger }
                Counter {
                    icon: "flame"
                    value: session.streak + " / " + session.bestStreak
                    tint: session.streak >= 3 ? Theme.accentWarning : Theme.textMuted
                }
                Counter { icon: "book-check"; value: session.learned; tint: Theme.accent }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceMd
                spacing: Theme.spaceSm
                ProgressTrack {
                    Layout.fillWidth: true
                    value: session.batchSize > 0 ? session.mastered / session.batchSize : 0
                    fill: Theme.accentSuccess
                }
                AppText {
                    text: session.mastered + " / " + session.batchSize
                    textSize: Theme.textXs
                    font.weight: Font.Bold
                    color: Theme.textSecondary
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceLg
                implicitHeight: word.implicitHeight + 48
                color: Theme.washLow
                border.color: Theme.border
                radius: Theme.radiusMd
                WordLines {
                    id: word
                    anchors.centerIn: parent
                    width: parent.width - 80
                    word: session.word
                    transcription: session.transcription
                    wordSize: 32
                    wordWeight: Font.Bold
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                spacing: Theme.spaceSm
                Repeater {
                    model: session.choices
                    delegate: ChoiceButton {
                        required property practiceChoice modelData
                        required property int index
                        keyHint: String(index + 1)
                        Layout.fillWidth: true
                        text: modelData.text
                        look: modelData.state
                        onClicked: session.answer(modelData.text)
                    }
                }
            }

            // An answer that was not stored: the question stays open.
            ErrorPanel {
                visible: session.error !== ""
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceMd
                title: "The answer was not saved"
                message: session.error
                retryText: ""
            }

            AppText {
                Layout.topMargin: Theme.spaceMd
                Layout.alignment: Qt.AlignHCenter
                text: session.hint
                textSize: 11
                color: Theme.textMuted
            }
        }

        // Batch complete and quiz complete.
        SessionComplete {
            visible: session.phase === PracticeSession.BatchComplete || session.phase === PracticeSession.Finished
            title: session.phase === PracticeSession.Finished ? "Quiz Complete!" : "Batch Complete!"
            line: session.completeLine
            celebrate: session.phase === PracticeSession.Finished
            canContinue: session.phase === PracticeSession.BatchComplete
            onBack: mode.back()
            onNext: session.nextBatch()

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spaceSm
                StatTile { Layout.fillWidth: true; value: NumberFormat.count(session.correct); label: "Correct"; valueColor: Theme.accentSuccess }
                StatTile { Layout.fillWidth: true; value: NumberFormat.count(session.wrong); label: "Wrong"; valueColor: Theme.accentDanger }
                StatTile { Layout.fillWidth: true; value: NumberFormat.count(session.learned); label: "Learned"; valueColor: Theme.accent }
                StatTile { Layout.fillWidth: true; value: NumberFormat.count(session.bestStreak); label: "Best Streak"; valueColor: Theme.accentWarning }
            }
        }
    }
}
