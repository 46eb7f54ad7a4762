import QtQuick
import Mirvo.Shared

// An English word with its transcription under it; no gap when there is none.
Column {
    id: lines
    property string word
    property string transcription
    property int wordSize: 32
    property int wordWeight: Font.Bold
    spacing: Theme.spaceXs

    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: lines.word
        textSize: lines.wordSize
        font.weight: lines.wordWeight
    }
    AppText {
        width: parent.width
        visible: lines.transcription !== ""
        horizontalAlignment: Text.AlignHCenter
        text: lines.transcription
        textSize: 14
        font.family: Theme.fontMono
        color: Theme.textMuted
    }
}
