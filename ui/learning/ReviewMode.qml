import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Learning

// Review of learned words: each asked once with up to four translations; a wrong answer
// sends the word back to learning.
FocusScope {
    id: mode
    property alias store: session.store
    signal back

    implicitHeight: column.implicitHeight
    // Keys go to the session, one call each; the mode view holds the focus while open.
    focus: true
    Keys.onPressed: (event) => event.accepted = session.handleKey(event.key, event.modifiers)

    ReviewSession {
        id: session
        onLeaveRequested: mode.back()
        Component.onCompleted: begin()
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 500)
        spacing: 0

        AppText {
            visible: session.phase === PracticeSession.Loading
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 60
            text: "Loading words..."
            color: Theme.textSecondary
        }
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

        // The card.
        ColumnLayout {
            visible: session.phase === PracticeSession.Asking
            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spaceMd
                ActionButton {
                    tone: "ghost"
                    iconName: "arrow-left"
                    text: " Exit Review"
                    onClicked: mode.back()
                }
                Item { Layout.fillWidth: true }
                Counter { icon: "circle"; filled: true; iconSize: 10; value: session.correct; tint: Theme.accentSuccess }
                Counter { icon: "circle"; filled: true; iconSize: 10; value: session.forgotten; tint: Theme.accentDanger }
                Counter {
                    icon: "flame"
                    filled: session.streak >= 3
                    value: session.streak
                    tint: session.streak >= 3 ? Theme.accentWarning : Theme.textMuted
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceLg
                AppText {
                    text: "Review Progress"
                    textSize: Theme.textXs
                    font.weight: Font.Bold
                    color: Theme.textSecondary
                }
                Item { Layout.fillWidth: true }
                AppText {
                    text: session.progressText
                    textSize: Theme.textXs
                    font.weight: Font.Bold
                    color: Theme.textSecondary
                }
            }
            ProgressTrack {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceSm
                implicitHeight: 6
                color: Theme.bgTertiary
                value: session.progress
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceLg
                implicitHeight: cardColumn.implicitHeight + 80
                color: Theme.bgTertiary
                border.color: Theme.border
                radius: Theme.radiusXl

                Column {
                    id: cardColumn
                    anchors.centerIn: parent
                    width: parent.width - 120
                    spacing: Theme.spaceMd

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        implicitWidth: pill.implicitWidth + 20
                        implicitHeight: pill.implicitHeight + 8
                        radius: Theme.radiusPill
                        color: Theme.tint(Theme.accentSuccess, 0.12)
                        Row {
                            id: pill
                            anchors.centerIn: parent
                            spacing: 2
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "graduation-cap"
                                size: 14
                                color: Theme.accentSuccess
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: " LEARNED WORD"
                                textSize: Theme.textXs
                                font.weight: Font.ExtraBold
                                color: Theme.accentSuccess
                            }
                        }
                    }
                    WordLines {
                        width: parent.width
                        word: session.word
                        transcription: session.transcription
                        wordSize: 40
                        wordWeight: Font.ExtraBold
                    }
                }
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceLg
                columns: 2
                columnSpacing: Theme.spaceMd
                rowSpacing: Theme.spaceMd
                Repeater {
                    model: session.choices
                    delegate: ChoiceButton {
                        required property practiceChoice modelData
                        required property int index
                        keyHint: String(index + 1)
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: modelData.text
                        look: modelData.state
                        centred: true
                        frame: 2
                        corner: Theme.radiusLg
                        padding: 20
                        font.weight: Font.DemiBold
                        onClicked: session.answer(modelData.text)
                    }
                }
            }
            // An answer that was not stored: the card stays open.
            ErrorPanel {
                visible: session.error !== ""
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceLg
                title: "The answer was not saved"
                message: session.error
                retryText: ""
            }
        }

        // Finished.
        SessionComplete {
            visible: session.phase === PracticeSession.Finished
            title: "Review Finished!"
            line: session.finishedLine
            ringed: true
            backText: "Finish Review"
            backIcon: ""
            backTone: "primary"
            onBack: mode.back()

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spaceSm
                StatTile { Layout.fillWidth: true; value: NumberFormat.count(session.correct); label: "Correct"; valueColor: Theme.accentSuccess }
                StatTile { Layout.fillWidth: true; value: NumberFormat.count(session.forgotten); label: "Forgotten"; valueColor: Theme.accentDanger }
                StatTile { Layout.fillWidth: true; value: NumberFormat.count(session.bestStreak); label: "Best Streak"; valueColor: Theme.accentWarning }
            }
        }
    }
}
