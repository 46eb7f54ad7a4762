import QtQuick
import QtQuick.Layouts
import Mirvo.Shared

// The words of a library as a table: status, English, transcription, translation, and for
// custom libraries a trash can. Rows have one height, so the list builds only what shows.
Rectangle {
    id: table
    objectName: "word-table"
    property alias model: list.model
    property bool custom: false
    // The part of the table the page shows; only the rows there are built.
    property real viewTop: 0
    property real viewHeight: 800
    signal deleteRequested(int id)

    readonly property int rowHeight: 41
    readonly property real rowsHeight: list.count * rowHeight
    implicitHeight: header.height + rowsHeight + 2
    color: "transparent"
    border.color: Theme.border
    radius: Theme.radiusMd
    clip: true

    Rectangle {
        id: header
        x: 1
        y: 1
        width: parent.width - 2
        height: 40
        color: Theme.bgSecondary
        radius: Theme.radiusMd
        Rectangle { // square the lower corners
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            spacing: 0
            Repeater {
                model: ["STATUS", "ENGLISH", "TRANSCRIPTION", "TRANSLATION"]
                delegate: AppText {
                    required property string modelData
                    Layout.preferredWidth: 1
                    Layout.fillWidth: true
                    text: modelData
                    textSize: Theme.textXs
                    font.weight: Font.Bold
                    font.letterSpacing: 0.6
                    color: Theme.textSecondary
                }
            }
            Item {
                visible: table.custom
                Layout.preferredWidth: 50
            }
        }
    }

    // The list is as tall as the visible part and follows it down the table, showing the
    // rows behind it, so a library of any size builds only a screenful of rows.
    ListView {
        id: list
        readonly property real offset: Math.max(0, Math.min(table.viewTop - header.height,
                                                             table.rowsHeight - height))
        x: 1
        y: header.height + 1 + offset
        width: parent.width - 2
        height: Math.min(table.rowsHeight, Math.max(table.viewHeight, table.rowHeight))
        contentY: offset
        interactive: false
        reuseItems: true
        delegate: WordRow {
            width: list.width
            height: table.rowHeight
            custom: table.custom
            last: index === list.count - 1
            onDeleteRequested: id => table.deleteRequested(id)
        }
    }
}
