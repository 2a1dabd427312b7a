#include "password/diary.h"

#include <cmath>
#include <stdexcept>

namespace {

int fahrenheitIndex()
{
    static const int index = FindPasswordItem("Fahrenheit");
    return index;
}

int useCalendarIndex()
{
    static const int index = FindPasswordItem("UseCalendar");
    return index;
}

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

DiaryModel::DiaryModel() = default;

void DiaryModel::startUp(double nowDayNumber)
{
    m_stateList.clear();
    m_calendar = nowDayNumber;
    makeDefaultState();
    // The default state ticks nothing, so no day number is read and the separator plays no part.
    applyState('.');
}

void DiaryModel::setChecked(int index, bool checked)
{
    if (index < 0 || index >= kPasswordItemCount ||
        kPasswordItems[static_cast<std::size_t>(index)].kind != ItemKind::CheckBox)
        throw std::invalid_argument("DiaryModel::setChecked: item " + std::to_string(index) + " is not a check box");
    bool& ticked = m_ticked[static_cast<std::size_t>(index)];
    if (ticked == checked)
        return;
    ticked = checked;
    if (index == fahrenheitIndex())
        fahrenheitChange();
}

bool DiaryModel::isChecked(int index) const
{
    return index >= 0 && index < kPasswordItemCount && m_ticked[static_cast<std::size_t>(index)];
}

void DiaryModel::setTemperature(int value)
{
    showTemperature(clampInt(value, m_temperatureMin, m_temperatureMax));
}

// As a spin edit: a value it already holds leaves the text alone, so a typed "007" stays as typed.
void DiaryModel::showTemperature(int value)
{
    if (value == m_temperature)
        return;
    m_temperature = value;
    m_temperatureText = std::to_string(value);
}

void DiaryModel::showHowMany(int value)
{
    if (value == m_howMany)
        return;
    m_howMany = value;
    m_howManyText = std::to_string(value);
}

const char* DiaryModel::temperatureScale() const
{
    return SwitchTemperatureScale(m_temperature, m_ticked[static_cast<std::size_t>(fahrenheitIndex())]).unit;
}

void DiaryModel::setHowMany(int value)
{
    showHowMany(clampInt(value, kHowManyRange.minimum, kHowManyRange.maximum));
}

// Minimum first, then maximum, each clamping the value as a spin edit does.
void DiaryModel::setTemperatureRange(int minimum, int maximum)
{
    m_temperatureMin = minimum;
    setTemperature(m_temperature);
    m_temperatureMax = maximum;
    setTemperature(m_temperature);
}

TemperatureSwitch SwitchTemperatureScale(int value, bool toFahrenheit)
{
    if (toFahrenheit)
        return {kFahrenheitRange, "\u00B0F", static_cast<int>(std::lround(CelsiusToFahrenheit(value)))};
    return {kCelsiusRange, "\u00B0C", static_cast<int>(std::lround(FahrenheitToCelsius(value)))};
}

void DiaryModel::fahrenheitChange()
{
    const TemperatureSwitch to =
        SwitchTemperatureScale(m_temperature, m_ticked[static_cast<std::size_t>(fahrenheitIndex())]);
    setTemperatureRange(to.range.minimum, to.range.maximum);
    setTemperature(to.value);
}

void DiaryModel::buildStateText(char decimalSeparator)
{
    m_stateList = BuildStateText(values(), m_stateList, decimalSeparator);
}

void DiaryModel::makeDefaultState()
{
    m_stateList = MakeDefaultState(m_temperatureText, m_howManyText);
}

void DiaryModel::applyState(char decimalSeparator)
{
    applyStateTicks();
    applyStateValues(decimalSeparator);
}

void DiaryModel::applyStateTicks()
{
    for (int i = 0; i < kPasswordItemCount; ++i) {
        const PasswordItem& item = kPasswordItems[static_cast<std::size_t>(i)];
        if (item.kind == ItemKind::CheckBox)
            setChecked(i, LookupStateValue(m_stateList, "_" + std::string(item.name)) == "1");
    }
}

void DiaryModel::applyStateValues(char decimalSeparator)
{
    if (m_ticked[static_cast<std::size_t>(useCalendarIndex())])
        m_calendar = ParseDayNumber(LookupStateValue(m_stateList, "Calendar"), decimalSeparator);

    const std::string temperature = LookupStateValue(m_stateList, "_Temperature");
    if (!temperature.empty()) {
        if (const auto v = ParseSpinValue(temperature, m_temperatureMin, m_temperatureMax))
            showTemperature(*v);
    }
    const std::string howMany = LookupStateValue(m_stateList, "_HowMany");
    if (!howMany.empty()) {
        if (const auto v = ParseSpinValue(howMany, kHowManyRange.minimum, kHowManyRange.maximum))
            showHowMany(*v);
    }
    std::string phrase = LookupStateValue(m_stateList, "CommonPhrase");
    if (!phrase.empty())
        m_commonPhrase = std::move(phrase);
    std::string caption = LookupStateValue(m_stateList, "ProgramCaption");
    if (!caption.empty())
        m_caption = std::move(caption);
}

void DiaryModel::loadState(StateLines lines, char decimalSeparator)
{
    m_stateList = std::move(lines);
    applyState(decimalSeparator);
}

void DiaryModel::resetToDefaultState()
{
    makeDefaultState();
    applyState('.');
}

DiaryValues DiaryModel::values() const
{
    DiaryValues v;
    v.ticked = m_ticked;
    v.temperatureText = m_temperatureText;
    v.howManyText = m_howManyText;
    v.commonPhrase = m_commonPhrase;
    v.calendar = m_calendar;
    v.caption = m_caption;
    return v;
}

PasswordResult DiaryModel::password(char dateSeparator) const
{
    return CalculatePassword(values(), m_stateList, dateSeparator);
}
