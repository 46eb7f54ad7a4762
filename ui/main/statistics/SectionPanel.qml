import QtQuick
import Mirvo.Shared

// A framed panel with an icon and an upper-case title over its body. The body (the one
// child) fills the width; the panel may be taller than it needs.
Rectangle {
    id: panel
    property string icon
    property color iconColor: Theme.textSecondary
    property string title
    // Text at the right end of the header, if any.
    property string note
    property color noteColor: Theme.textMuted
    property int noteSize: 11
    property int noteWeight: Font.DemiBold
    default property alias content: body.data

    implicitHeight: 2 * 22 + header.height + 18 + body.implicitHeight
    color: Theme.bgTertiary
    radius: Theme.radiusLg
    border.color: Theme.border

    Item {
        id: header
        x: 22
        y: 22
        width: parent.width - 44
        height: Math.max(15, titleText.implicitHeight, noteText.implicitHeight)

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spaceSm
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: panel.icon
                size: 15
                color: panel.iconColor
            }
            AppText {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                text: panel.title.toUpperCase()
                textSize: Theme.textXs
                font.weight: Font.Bold
                font.letterSpacing: 0.04 * 12
                color: Theme.textSecondary
            }
        }
        AppText {
            id: noteText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.note !== ""
            text: panel.note
            textSize: panel.noteSize
            font.weight: panel.noteWeight
            color: panel.noteColor
        }
    }

    Item {
        id: body
        x: 22
        anchors.top: header.bottom
        anchors.topMargin: 18
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 22
        width: parent.width - 44
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
