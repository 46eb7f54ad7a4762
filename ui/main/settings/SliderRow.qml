import QtQuick
import QtQuick.Layouts
import Mirvo.Shared

// A labelled slider with its value and unit in a badge; every step passed is reported.
ColumnLayout {
    id: row
    property string label
    property string unit: "px"
    property int from
    property int to
    property int step: 1
    property int value
    signal moved(int value)
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        AppText {
            text: row.label
            textSize: Theme.textSm
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        AppText {
            text: row.value + row.unit
            textSize: Theme.textXs
            font.family: Theme.fontMono
            color: Theme.accent
        }
    }
    AppSlider {
        Layout.fillWidth: true
        from: row.from
        to: row.to
        stepSize: row.step
        snapMode: AppSlider.SnapAlways
        value: row.value
        Accessible.name: row.label
        onMoved: row.moved(Math.round(value))
    }
}
