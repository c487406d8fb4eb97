/*
 * Turns the command-line arguments of ombrolex-calc into a TCalcRequest. The constructor registers
 * the fixed options and one option per input field. parse resets the request and lets
 * QCommandLineParser read the arguments, then checks them in a fixed order: parser errors, stray
 * positional arguments, help, list, and last the calculation's province, city, formula number and
 * input texts. Each rejection goes through fail, which keeps the message for errorText.
 */
#include "app/headless/CalcCommandLine.h"

namespace {

const QString ProvinceOption = QStringLiteral("province");
const QString CityOption = QStringLiteral("city");
const QString FormulaOption = QStringLiteral("formula");
const QString CustomFileOption = QStringLiteral("custom-file");
const QString PanelOption = QStringLiteral("panel");
const QString ListOption = QStringLiteral("list");
const QString HelpOption = QStringLiteral("help");

} // namespace

TCalcCommandLine::TCalcCommandLine()
{
    // Options with a third entry take a value shown under that name in the parser's texts; panel
    // and list are plain switches, and help answers to both -h and --help.
    m_parser.addOptions({
        {ProvinceOption, {}, QStringLiteral("省份")},
        {CityOption, {}, QStringLiteral("城市")},
        {FormulaOption, {}, QStringLiteral("N")},
        {CustomFileOption, {}, QStringLiteral("文件")},
        {PanelOption, {}},
        {ListOption, {}},
        {{QStringLiteral("h"), HelpOption}, {}},
    });
    // The five inputs are named as their fields.
    for (const TInputField &field : InputFields())
        m_parser.addOption({field.name, {}, field.name == QLatin1String("psi") ? QStringLiteral("ψ") : field.name});
}

// Keeps the message for errorText and returns false, so each check in parse can end with return
// fail(...).
bool TCalcCommandLine::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool TCalcCommandLine::parse(const QStringList &arguments)
{
    // Clearing both first means a second parse on the same object starts from the default request,
    // with the inputs back at the boxes' initial texts and no old message.
    m_request = {};
    m_error.clear();
    if (!m_parser.parse(arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        // Unknown options get their own message that lists them; other parser errors, such as a
        // value option given without its value, pass the parser's own text on.
        if (!unknown.isEmpty())
            return fail(QStringLiteral("未知的选项：%1。用 --help 查看用法。").arg(unknown.join(QStringLiteral("，"))));
        return fail(QStringLiteral("命令行有误：%1").arg(m_parser.errorText()));
    }
    if (!m_parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("多余的参数：%1。用 --help 查看用法。")
                        .arg(m_parser.positionalArguments().join(QLatin1Char(' '))));

    // Help wins over every other option and skips the province and city checks below.
    if (m_parser.isSet(HelpOption)) {
        m_request.mode = TCalcRequest::Mode::Help;
        return true;
    }
    m_request.province = m_parser.value(ProvinceOption).trimmed();
    m_request.city = m_parser.value(CityOption).trimmed();
    m_request.panel = m_parser.isSet(PanelOption);
    m_request.customFile = m_parser.value(CustomFileOption);

    // List mode needs a province only when a city is given, and it returns before the
    // calculation's check that both names are present.
    if (m_parser.isSet(ListOption)) {
        m_request.mode = TCalcRequest::Mode::List;
        if (!m_request.city.isEmpty() && m_request.province.isEmpty())
            return fail(QStringLiteral("给出 --city 时也要用 --province 给出省份。"));
        return true;
    }

    if (m_request.province.isEmpty() || m_request.city.isEmpty())
        return fail(QStringLiteral("请用 --province 和 --city 给出省份和城市；用 --list 可列出它们，用 --help 查看用法。"));
    // toInt refuses text like 1.5 or abc; 0 and negatives pass toInt but fail the lower bound, so
    // --formula 0 is refused while --formula 3 gives 3. Without the option the request keeps its
    // default of 1.
    if (m_parser.isSet(FormulaOption)) {
        const QString text = m_parser.value(FormulaOption).trimmed();
        bool ok = false;
        m_request.formulaNumber = text.toInt(&ok);
        if (!ok || m_request.formulaNumber < 1)
            return fail(QStringLiteral("公式序号应为从 1 起的整数：%1").arg(text));
    }
    // Values are taken as typed: the input boxes do not trim either.
    for (size_t i = 0; i < InputFields().size(); ++i) {
        // Only options actually given replace the initial texts set by the reset above.
        if (m_parser.isSet(InputFields()[i].name))
            m_request.inputs[i] = m_parser.value(InputFields()[i].name);
    }
    return true;
}

QString TCalcCommandLine::helpText()
{
    // Static text written for Mode::Help; the exit codes it lists are the values in CalcExit.
    return QStringLiteral(
        "用法：\n"
        "  ombrolex-calc --province 省份 --city 城市 [--formula N] [-P 重现期] [-t 降雨历时]\n"
        "                [-k 流量校正系数] [-F 汇水面积] [--psi 综合径流系数]\n"
        "                [--custom-file 文件] [--panel]\n"
        "  ombrolex-calc --list [--province 省份 [--city 城市]]\n"
        "\n"
        "按所选城市的暴雨强度公式计算暴雨强度q和雨水设计流量Q，在标准输出写出与主窗口\n"
        "结果框相同的计算过程（UTF-8，每行以 CR LF 结束）。\n"
        "\n"
        "选项：\n"
        "  --province 省份      省份，写法与省份列表中的相同\n"
        "  --city 城市          城市，写法与城市列表中的相同\n"
        "  --formula N          选公式下拉框的第N项（从1起，默认1）；按P-t自动计算的城市\n"
        "                       由程序按P和t选公式，N不影响结果\n"
        "  -P 重现期            重现期P(年)，默认2\n"
        "  -t 降雨历时          降雨历时t(分钟)，默认10\n"
        "  -k 流量校正系数      流量校正系数k，默认1\n"
        "  -F 汇水面积          汇水面积F(m2)，默认500\n"
        "  --psi 综合径流系数   综合径流系数ψ，默认0.65\n"
        "  --custom-file 文件   自定义公式文件，默认为本程序文件夹中的“自定义暴雨强度公式.txt”\n"
        "  --panel              先写一行“panel: ”和公式面板的内容：五段公式文字以制表符分隔，\n"
        "                       或面板显示的一行提示\n"
        "  --list               列出省份；再给出 --province 时列出该省的城市；再给出 --city\n"
        "                       时列出该城市公式下拉框的各项\n"
        "  -h, --help           显示本说明\n"
        "\n"
        "五个数值的读法与主窗口的输入框相同。重现期列表城市（计算类型4）：主窗口载入这类城市\n"
        "时把P设为列表的第一项；本工具则按 -P 给出的值计算，相当于在列表中选了这一项。\n"
        "\n"
        "退出码：0 成功；1 计算出错（标准错误输出“出错：”和原因）；2 输入数值有误，\n"
        "省份、城市或公式序号不存在，或命令行有误。\n");
}
