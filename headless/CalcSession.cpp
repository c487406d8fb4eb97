/*
 * Holds a core session over a catalogue extracted to a temporary file, plus the custom formula
 * file. The constructor extracts the catalogue, registers it for removal on termination and opens
 * it. removeCatalogue, which the destructor calls, closes and deletes it. Lookups check the
 * province, then the city, then the formula item, and each failure raises a wrong-input
 * TCalcFailure that names a --list command. m_shownMessage rewrites messages that name the custom
 * file.
 */
#include "CalcSession.h"

#include "CalcExit.h"
#include "TerminationCleanup.h"
#include "FormulaSource.h"

TCalcSession::TCalcSession(const QString &catalogueResource, const QString &customFile, TTextWidth textWidth,
                           std::function<QString(QString)> shownMessage)
    : m_session(customFile, std::move(textWidth)), m_shownMessage(std::move(shownMessage))
{
    // An empty function would throw when called; the identity leaves messages as they are.
    if (!m_shownMessage)
        m_shownMessage = [](QString message) { return message; };
    // Opening creates a missing file: a signal removing the copy before the
    // database holds it open would see it created again, empty, and left.
    const TerminationCleanup::TSignalsHeld held;
    m_session.extractCatalogue(catalogueResource);
    // Registered while signals are still held, so no termination can fall between the extraction
    // and the registration and leave the copy behind.
    TerminationCleanup::removeOnTermination(m_session.temporaryCataloguePath());
    try {
        const auto opened = m_session.openCatalogue();
        // The window closes quietly on a version mismatch; a script needs to
        // know why nothing came.
        if (opened.status != TFormulaDatabase::OpenStatus::Opened)
            throw TCalcFailure{CalcExit::CalculationError, opened.userMessage()};
    } catch (...) {
        // A constructor that throws gets no destructor call, so the copy is removed here before
        // the failure goes on.
        removeCatalogue();
        throw;
    }
    // A custom file that fails to load is not fatal: its message is kept for RunCalc's notice and
    // for notFound's hint.
    if (!m_session.customLines().loadError().isEmpty())
        m_customFileError = m_shownMessage(m_session.customLines().loadError());
}

TCalcSession::~TCalcSession()
{
    removeCatalogue();
}

void TCalcSession::removeCatalogue()
{
    // Signals stay held while the catalogue is closed and deleted, and until the termination
    // cleanup forgets the path.
    const TerminationCleanup::TSignalsHeld held;
    m_session.closeCatalogue();
    m_session.removeTemporaryCatalogue();
    TerminationCleanup::forget();
}

void TCalcSession::notFound(const QString &message) const
{
    // The names of a file that did not load are missing from every list.
    const QString hint = m_customFileError.isEmpty()
                             ? QString()
                             : QStringLiteral("自定义公式文件未能载入，其中的省份、城市和公式都不在列表中。");
    throw TCalcFailure{CalcExit::WrongInput, message + hint};
}

QStringList TCalcSession::provinceNames() const
{
    return m_session.provinceNames();
}

void TCalcSession::requireProvince(const QString &province) const
{
    // Names are read afresh on each check; cityNames checks the province first, so a missing
    // province is reported before a missing city.
    if (!provinceNames().contains(province))
        notFound(QStringLiteral("没有省份“%1”。用 --list 可列出全部省份。").arg(province));
}

QStringList TCalcSession::cityNames(const QString &province) const
{
    requireProvince(province);
    return m_session.cityNames(province);
}

void TCalcSession::requireCity(const QString &province, const QString &city) const
{
    if (!cityNames(province).contains(city))
        notFound(QStringLiteral("省份“%1”中没有城市“%2”。用 --list --province %1 可列出该省的城市。").arg(province, city));
}

const TCoreSession::LoadedCity &TCalcSession::loadCity(const QString &province, const QString &city)
{
    requireCity(province, city);
    return m_session.loadCity(province, city);
}

const TCoreSession::LoadedCity &TCalcSession::loadCity(const QString &province, const QString &city,
                                                       int formulaNumber)
{
    const TCoreSession::LoadedCity &contents = loadCity(province, city);
    // The number is 1-based: with 3 items, 3 passes and 4 is refused.
    if (formulaNumber > contents.items.size())
        notFound(QStringLiteral("城市“%1”的公式下拉框中没有第%2项（共%3项）。"
                                "用 --list --province %4 --city %1 可列出各项。")
                     .arg(city)
                     .arg(formulaNumber)
                     .arg(contents.items.size())
                     .arg(province));
    return contents;
}

QString TCalcSession::errorText(const TCalculationOutcome &outcome)
{
    if (!outcome.error)
        return {};
    // The custom file's path goes through m_shownMessage, as its load error does.
    return WithFormulaSource(*outcome.error, outcome.formula, m_session.customLines(),
                             m_shownMessage(m_session.customLines().path()));
}
