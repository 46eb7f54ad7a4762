import QtQuick
import QtQuick.Controls
import Mirvo.Shared
import Mirvo.Ui

// Thirteen week columns of day squares, Sunday at the top, coloured by how busy each day
// was, with a legend under them.
Column {
    id: calendar
    // Week columns, oldest first, each a list of seven activityDay values.
    property var weeks: []
    readonly property real cell: Math.max(4, (width - 24 - 13 * 3) / 13)
    readonly property var levelColours: [Theme.washLow, Theme.tint(Theme.accentSuccess, 0.25),
        Theme.tint(Theme.accentSuccess, 0.45), Theme.tint(Theme.accentSuccess, 0.7), Theme.accentSuccess]

    spacing: Theme.spaceSm

    Row {
        spacing: 3

        Column {
            spacing: 3
            Repeater {
                model: ["", "Mon", "", "Wed", "", "Fri", ""]
                Item {
                    required property string modelData
                    width: 24
                    height: calendar.cell
                    AppText {
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.spaceXs
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: parent.modelData
                        textSize: 9
                        font.weight: Font.DemiBold
                        color: Theme.textMuted
                    }
                }
            }
        }

        Repeater {
            model: calendar.weeks
            Column {
                required property var modelData
                spacing: 3
                Repeater {
                    model: parent.modelData
                    Item {
                        id: day
                        required property activityDay modelData
                        width: calendar.cell
                        height: calendar.cell

                        Rectangle {
                            anchors.fill: parent
                            visible: !day.modelData.empty
                            radius: 3
                            color: calendar.levelColours[day.modelData.level]
                            border.width: day.modelData.today ? 1.5 : 1
                            border.color: day.modelData.today ? Theme.ring : Theme.washFaint
                            Behavior on color {
                                ColorAnimation {
                                    duration: 150
                                    easing.type: Easing.BezierSpline
                                    easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1]
                                }
                            }
                            Accessible.role: Accessible.Cell
                            Accessible.name: day.modelData.key
                            HoverHandler {
                                id: hover
                            }
                            ToolTip.visible: hover.hovered
                            ToolTip.text: day.modelData.key
                            ToolTip.delay: 300
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        spacing: Theme.spaceXs
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Less"
            textSize: 9
            font.weight: Font.DemiBold
            color: Theme.textMuted
        }
        Repeater {
            model: calendar.levelColours
            Rectangle {
                required property color modelData
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 2
                color: modelData
                border.color: Theme.washLow
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: "More"
            textSize: 9
            font.weight: Font.DemiBold
            color: Theme.textMuted
        }
    }
}
