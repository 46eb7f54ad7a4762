import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Learning

// The card under review: the word on the front, its translation on the back; a click
// turns it. The rating buttons show once the back is up.
ColumnLayout {
    id: flashcard
    required property FlashcardSession session
    spacing: 14

    // The word on display; a new card arrives at zero opacity, then slides in.
    property practiceCard shown
    property real slide: 0

    Connections {
        target: flashcard.session
        function onCardChanged() { swap.restart() }
    }
    SequentialAnimation {
        id: swap
        PropertyAction { target: face; property: "opacity"; value: 0 }
        PauseAnimation { duration: 50 }
        ScriptAction { script: flashcard.shown = flashcard.session.card }
        PropertyAction { target: flashcard; property: "slide"; value: 8 }
        ParallelAnimation {
            NumberAnimation { target: face; property: "opacity"; to: 1; duration: 150; easing.type: Easing.OutCubic }
            NumberAnimation { target: flashcard; property: "slide"; to: 0; duration: 150; easing.type: Easing.OutCubic }
        }
    }

    // Fades out while a rating is applied; the face inside fades in each new card.
    Item {
        Layout.fillWidth: true
        implicitHeight: face.implicitHeight
        opacity: flashcard.session.rating ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 150 } }

    Rectangle {
        id: face
        width: parent.width
        implicitHeight: Math.max(220, sides.implicitHeight + 96)
        color: Theme.bgTertiary
        border.color: flashcard.session.revealed ? Theme.tint(Theme.accent, 0.4) : Theme.border
        radius: Theme.radiusXl
        transform: Translate { y: flashcard.slide }

        Accessible.role: Accessible.Button
        Accessible.name: flashcard.session.revealed ? flashcard.session.translation : flashcard.shown.english
        Accessible.onPressAction: flashcard.session.turn()

        ColumnLayout {
            id: sides
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: Theme.spaceSm

            // Front.
            AppText {
                visible: !flashcard.session.revealed
                Layout.alignment: Qt.AlignHCenter
                text: flashcard.shown.english
                textSize: 30
                font.weight: Font.ExtraBold
            }
            AppText {
                visible: !flashcard.session.revealed && flashcard.shown.transcription !== ""
                Layout.alignment: Qt.AlignHCenter
                text: flashcard.shown.transcription
                textSize: 14
                font.family: Theme.fontMono
                color: Theme.textMuted
            }
            Rectangle {
                visible: !flashcard.session.revealed
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Theme.spaceSm
                implicitWidth: hint.implicitWidth + 20
                implicitHeight: hint.implicitHeight + 8
                radius: Theme.radiusPill
                color: Theme.washMid
                AppText {
                    id: hint
                    anchors.centerIn: parent
                    text: "Tap to reveal"
                    textSize: Theme.textXs
                    color: Theme.textSecondary
                }
            }

            // Back.
            AppText {
                visible: flashcard.session.revealed
                Layout.alignment: Qt.AlignHCenter
                text: flashcard.shown.english
                textSize: Theme.textBase
                color: Theme.textMuted
            }
            AppText {
                visible: flashcard.session.revealed
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: flashcard.session.translation
                textSize: Theme.text2xl
                font.weight: Font.ExtraBold
            }
        }

        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: flashcard.session.turn() }
    }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 3
        columnSpacing: Theme.spaceSm
        opacity: flashcard.session.revealed ? 1 : 0
        enabled: flashcard.session.revealed
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Repeater {
            model: [
                { label: "Don't know", icon: "x", grade: PracticeSession.DontKnow, tone: "danger", key: "1" },
                { label: "Repeat", icon: "rotate-ccw", grade: PracticeSession.Repeat, tone: "warning", key: "2" },
                { label: "Know", icon: "check", grade: PracticeSession.Know, tone: "success", key: "3" }
            ]
            delegate: AppButton {
                id: rating
                required property var modelData
                readonly property color toneColor: Theme.tone(modelData.tone)
                Layout.fillWidth: true
                text: modelData.label
                padding: 12
                leftPadding: 14
                rightPadding: 14
                contentItem: Column {
                    spacing: Theme.spaceXs
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: rating.modelData.icon
                        size: 20
                        color: rating.toneColor
                    }
                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: rating.text
                        textSize: Theme.textXs
                        font.weight: Font.Bold
                        color: rating.toneColor
                        Accessible.ignored: true
                    }
                    // The key that gives this rating; not part of the button's name.
                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: rating.modelData.key
                        textSize: Theme.textXs
                        font.family: Theme.fontMono
                        color: Theme.textMuted
                        Accessible.ignored: true
                    }
                }
                background: Rectangle {
                    radius: Theme.radiusMd
                    color: Theme.tint(rating.toneColor, rating.hovered ? 0.15 : 0.08)
                    border.color: rating.hovered ? rating.toneColor : "transparent"
                    Behavior on color { ColorAnimation { duration: Theme.transitionMs } }
                }
                onClicked: flashcard.session.rate(modelData.grade)
            }
        }
    }
}
