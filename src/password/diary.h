#pragma once

#include "password/password.h"

#include <string>
#include <string_view>

/** The ranges of the two spin edits: before the first state is applied, and on each temperature scale. */
struct SpinRange
{
    int minimum;
    int maximum;
};
inline constexpr SpinRange kTemperatureStartRange{-150, 200};
inline constexpr SpinRange kCelsiusRange{-70, 70};
inline constexpr SpinRange kFahrenheitRange{-94, 158};
inline constexpr SpinRange kHowManyRange{0, 10000};
inline constexpr int kTemperatureStart = 21;
inline constexpr int kHowManyStart = 0;

/** The scale's range and unit ("°C" or "°F"), and the value converted to it, before the spin edit clamps it. */
struct TemperatureSwitch
{
    SpinRange range;
    const char* unit;
    int value;
};
TemperatureSwitch SwitchTemperatureScale(int value, bool toFahrenheit);

/**
 * The password controls of the window without a window: the check boxes, the two spin edits, the calendar,
 * the common phrase, the caption and StateList. Setting a value follows the same rules as the controls, so
 * the same steps give the same password here as in the window.
 */
class DiaryModel
{
public:
    DiaryModel();

    /** What the window does when it is created: MakeDefaultState, then ApplyState. */
    void startUp(double nowDayNumber);

    /** index into kPasswordItems; must name a check box. Flipping Fahrenheit converts the temperature. */
    void setChecked(int index, bool checked);
    bool isChecked(int index) const;

    /** Clamped into the current range, as a spin edit does; a new value is shown as its number. */
    void setTemperature(int value);
    int temperature() const { return m_temperature; }
    /**
     * The spin edit's text as shown, which the password and the state text take, a number or not ("-" while one
     * types); a value set again keeps it.
     */
    void setTemperatureText(std::string text) { m_temperatureText = std::move(text); }
    const std::string& temperatureText() const { return m_temperatureText; }
    int temperatureMinimum() const { return m_temperatureMin; }
    int temperatureMaximum() const { return m_temperatureMax; }
    /** "°C" or "°F". */
    const char* temperatureScale() const;

    /** Clamped into 0..10000; a new value is shown as its number. */
    void setHowMany(int value);
    int howMany() const { return m_howMany; }
    /** As temperatureText. */
    void setHowManyText(std::string text) { m_howManyText = std::move(text); }
    const std::string& howManyText() const { return m_howManyText; }

    void setCommonPhrase(std::string text) { m_commonPhrase = std::move(text); }
    const std::string& commonPhrase() const { return m_commonPhrase; }

    void setCalendar(double dayNumber) { m_calendar = dayNumber; }
    double calendar() const { return m_calendar; }

    void setCaption(std::string text) { m_caption = std::move(text); }
    const std::string& caption() const { return m_caption; }

    /** StateList := the state text of the current controls. */
    void buildStateText(char decimalSeparator);
    /** StateList := the default state text. */
    void makeDefaultState();
    /**
     * Sets the controls from StateList: ticks, calendar, numbers, common phrase, caption. A bad "Calendar"
     * value raises EConvertError after the ticks are set; the later steps are then skipped.
     */
    void applyState(char decimalSeparator);
    /** The two steps of applyState, for a view that shows the ticks before the values are read. */
    void applyStateTicks();
    void applyStateValues(char decimalSeparator);
    /** What "Load state" does: take the lines as StateList, then applyState. */
    void loadState(StateLines lines, char decimalSeparator);
    /** What "Default state" does: makeDefaultState, then applyState. */
    void resetToDefaultState();

    const StateLines& stateLines() const { return m_stateList; }
    void setStateLines(StateLines lines) { m_stateList = std::move(lines); }

    DiaryValues values() const;
    PasswordResult password(char dateSeparator) const;

private:
    void fahrenheitChange();
    void setTemperatureRange(int minimum, int maximum);
    void showTemperature(int value);
    void showHowMany(int value);

    std::array<bool, kPasswordItemCount> m_ticked{};
    int m_temperature = kTemperatureStart;
    int m_temperatureMin = kTemperatureStartRange.minimum;
    int m_temperatureMax = kTemperatureStartRange.maximum;
    int m_howMany = kHowManyStart;
    std::string m_temperatureText = std::to_string(kTemperatureStart);
    std::string m_howManyText = std::to_string(kHowManyStart);
    std::string m_commonPhrase = "velbrant";
    double m_calendar = 0;
    std::string m_caption = "Velbrant";
    StateLines m_stateList;
};
