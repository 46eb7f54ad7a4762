import QtQuick
import Mirvo.Ui

// The overlay window's page: the word card fills the window; with no word, nothing shows.
Item {
    id: page

    // The window itself fades (the compositor blends it), so a change of word draws the
    // card once instead of on every step of the fade.
    OverlayCard {
        id: card
        window: page.Window.window
    }

    Rectangle {
        id: box
        anchors.fill: parent
        visible: card.hasWord
        color: card.background
        border.width: 1
        border.color: card.border
        radius: card.radius
        clip: true

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 6

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.wordEn
                textFormat: Text.PlainText
                color: card.textPrimary
                font.family: card.fontFamily
                font.pixelSize: card.fontSize
                font.weight: Font.Bold
                font.letterSpacing: -0.01 * card.fontSize
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                width: parent.width
                visible: card.transcription !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.transcription
                textFormat: Text.PlainText
                color: card.textMuted
                font.family: "monospace"
                font.pixelSize: card.transcriptionSize
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                width: parent.width
                topPadding: 2
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.translation
                textFormat: Text.PlainText
                color: card.textSecondary
                font.family: card.fontFamily
                font.pixelSize: card.translationSize
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
