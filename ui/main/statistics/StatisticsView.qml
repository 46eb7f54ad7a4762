import QtQuick
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// "My Progress": level and totals, library mastery, the activity calendar and the
// achievements, all computed afresh when the screen opens.
Item {
    id: view
    property string language: "ru"

    readonly property bool failed: !stats.loading && stats.error !== ""
    implicitHeight: stats.loading ? 100 + spinner.height
                  : failed ? 100 + failure.implicitHeight : column.implicitHeight

    ProgressStatistics {
        id: stats
        language: view.language
    }

    Spinner {
        id: spinner
        anchors.horizontalCenter: parent.horizontalCenter
        y: 100
        visible: stats.loading
    }

    ErrorPanel {
        id: failure
        y: 100
        width: parent.width
        visible: view.failed
        title: "Your progress could not be loaded"
        message: stats.error
        onRetry: stats.refresh()
    }

    Column {
        id: column
        width: parent.width
        visible: !stats.loading && !view.failed
        spacing: Theme.spaceMd

        AppText {
            text: "My Progress"
            textSize: Theme.textXl
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.02 * Theme.textXl
        }

        LevelPanel {
            width: parent.width
            stats: stats
        }

        Row {
            id: pair
            readonly property real half: (width - spacing) / 2
            width: parent.width
            height: Math.max(mastery.implicitHeight, activity.implicitHeight)
            spacing: Theme.spaceMd

            SectionPanel {
                id: mastery
                width: pair.half
                height: pair.height
                icon: "trending-up"
                iconColor: Theme.accentSuccess
                title: "Library Mastery"

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: stats.libraries
                        Column {
                            id: entry
                            required property libraryProgress modelData
                            width: parent.width
                            spacing: 5
                            Item {
                                width: parent.width
                                height: Math.max(name.implicitHeight, count.implicitHeight)
                                AppText {
                                    id: name
                                    anchors.left: parent.left
                                    anchors.right: count.left
                                    anchors.rightMargin: Theme.spaceSm
                                    anchors.verticalCenter: parent.verticalCenter
                                    elide: Text.ElideRight
                                    text: entry.modelData.name
                                    textSize: Theme.textSm
                                    font.weight: Font.DemiBold
                                }
                                AppText {
                                    id: count
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: NumberFormat.count(entry.modelData.learned) + "/" + NumberFormat.count(entry.modelData.words)
                                    textSize: 11
                                    font.weight: Font.Bold
                                    color: Theme.textMuted
                                }
                            }
                            Rectangle {
                                width: parent.width
                                height: 4
                                radius: 2
                                color: Theme.wash
                                Accessible.role: Accessible.ProgressBar
                                Accessible.name: entry.modelData.percent + "%"
                                Rectangle {
                                    width: parent.width * entry.modelData.percent / 100
                                    height: parent.height
                                    radius: parent.radius
                                    color: entry.modelData.percent === 100 ? Theme.accentSuccess : Theme.accent
                                    Behavior on width {
                                        NumberAnimation {
                                            duration: 500
                                            easing.type: Easing.BezierSpline
                                            easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1]
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            SectionPanel {
                id: activity
                width: pair.half
                height: pair.height
                icon: "flame"
                iconColor: Theme.accentWarning
                title: "Activity"
                note: NumberFormat.count(stats.currentStreak) + " day streak"
                noteColor: Theme.accentWarning
                noteSize: 12
                noteWeight: Font.Bold

                ActivityCalendar {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    weeks: stats.calendar
                }
            }
        }

        SectionPanel {
            width: parent.width
            icon: "crown"
            iconColor: Theme.accentWarning
            title: "Achievements"
            note: stats.unlockedCount + " / " + stats.achievements.length

            Grid {
                id: tiles
                readonly property real tileWidth: (width - 4 * columnSpacing) / 5
                // Every tile as tall as the tallest, as the rows of a grid are.
                readonly property real tileHeight: {
                    let tallest = 0
                    for (let i = 0; i < children.length; ++i)
                        tallest = Math.max(tallest, children[i].implicitHeight || 0)
                    return tallest
                }
                width: parent.width
                columns: 5
                columnSpacing: 10
                rowSpacing: 10
                Repeater {
                    model: stats.achievements
                    AchievementTile {
                        required property achievementState modelData
                        width: tiles.tileWidth
                        height: tiles.tileHeight
                        title: modelData.title
                        description: modelData.description
                        icon: modelData.icon
                        colour: modelData.colour
                        unlocked: modelData.unlocked
                    }
                }
            }
        }
    }
}
