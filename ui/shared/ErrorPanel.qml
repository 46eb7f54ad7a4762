import QtQuick
import QtQuick.Layouts

// A failure shown where the content would be: what failed, the store's message, and the
// ways on. The message is data, so it stays plain text; a reader hears what is shown.
ColumnLayout {
    id: panel
    property string title
    property string message
    // An empty text leaves that button out.
    property string retryText: "Retry"
    property string backText
    signal retry
    signal back

    spacing: Theme.spaceMd

    AppText {
        visible: panel.title !== ""
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: panel.title
        textSize: Theme.textLg
        font.weight: Font.Bold
    }
    AppText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: panel.message
        color: Theme.error
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: Theme.spaceSm
        ActionButton {
            visible: panel.backText !== ""
            iconName: "arrow-left"
            text: panel.backText
            onClicked: panel.back()
        }
        ActionButton {
            visible: panel.retryText !== ""
            tone: "primary"
            iconName: "rotate-ccw"
            text: panel.retryText
            onClicked: panel.retry()
        }
    }
}
