import QtQuick
import QtQuick.Layouts
import Mirvo.Shared

// One word of the table; a learned word's row is drawn at half opacity.
Item {
    id: row
    required property int index
    required property int wordId
    required property string english
    required property string transcription
    required property string translation
    required property string status
    property bool custom: false
    property bool last: false
    signal deleteRequested(int id)

    opacity: status === "learned" ? 0.5 : 1

    Rectangle {
        visible: !row.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spaceMd
        spacing: 0

        Item {
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            implicitHeight: badge.height
            Rectangle {
                id: badge
                visible: row.status !== "" // not while the row's page loads
                width: badgeRow.implicitWidth + 16
                height: badgeRow.implicitHeight + 4
                radius: Theme.radiusSm
                color: row.status === "learned" ? Theme.learnedTint
                     : row.status === "progress" ? Theme.progressTint
                     : Theme.wash
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: Theme.spaceXs
                    Icon {
                        visible: row.status !== "new"
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.status === "learned" ? "circle-check" : "clock"
                        size: 12
                        color: row.status === "learned" ? Theme.accentSuccess : Theme.accentWarning
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.status === "learned" ? "Learned" : row.status === "progress" ? "In Progress" : "New"
                        textSize: 11
                        font.weight: Font.DemiBold
                        color: row.status === "learned" ? Theme.accentSuccess
                             : row.status === "progress" ? Theme.accentWarning : Theme.textMuted
                    }
                }
            }
        }
        AppText {
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: row.english
        }
        AppText {
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: row.transcription
            textSize: Theme.textXs
            font.family: Theme.fontMono
            color: Theme.textMuted
        }
        AppText {
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: row.translation
            color: Theme.textSecondary
        }
        AppButton {
            visible: row.custom && row.wordId !== 0
            Layout.preferredWidth: 50
            text: "Delete word"
            contentItem: Item {
                implicitHeight: 14
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spaceMd
                    anchors.verticalCenter: parent.verticalCenter
                    name: "trash-2"
                    size: 14
                    color: parent.parent.hovered ? Theme.accentDanger : Theme.textMuted
                }
            }
            onClicked: row.deleteRequested(row.wordId)
        }
    }
}
