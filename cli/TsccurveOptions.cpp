/*
 * Holds the usage text and turns the argument list into a TsccurveOptions. Each option is first
 * registered on one CommandLine with a callback that stores into the local options, then a single
 * parse runs over the arguments, and last the plot request is drawn from what was parsed. The
 * registrations must therefore come before parse, and the request after it.
 */
#include "TsccurveOptions.h"

namespace tsc {

// The defaults are spelled out as text, so a change to the initial parameter texts or the chart's
// size has to be repeated here.
const char* const kTsccurveUsage =
    "usage: tsccurve [--ts T] [--te T] [--et E] [--nu N] [--beta B] [--area S] [--nt N]\n"
    "                [--integral sum|exact] [--roundtrip] [-o FILE] [--plot FILE [--size WxH]]\n"
    "\n"
    "Prints the thermally stimulated current of one trap level heated at a constant rate,\n"
    "one line per minute of heating: temperature (K), seven spaces, current (A), CR LF.\n"
    "\n"
    "  --ts T     start temperature, K                 (default 200)\n"
    "  --te T     end temperature, K                   (default 400)\n"
    "  --et E     activation energy, eV                (default 0.8)\n"
    "  --nu N     escape frequency, Hz                 (default 1e8)\n"
    "  --beta B   heating rate, K/min                  (default 2)\n"
    "  --area S   sample area, cm2                     (default 1)\n"
    "  --nt N     areal trap density, 1/cm2            (default 10e12)\n"
    "  --integral M  sum: the window's 0.1 K sum (default); exact: the exact integral\n"
    "  --roundtrip   each number as the shortest text that reads back to the same double\n"
    "  -o, --output FILE\n"
    "             save the listing to FILE instead, as the window's save button does;\n"
    "             an existing FILE is replaced only by a complete listing\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Numbers are read with the decimal separator of the locale (LC_ALL, LC_NUMERIC, LANG).\n"
    "Exit status: 0 on success, 1 when the calculation or the saving fails, 2 for a bad\n"
    "command line.\n"
    "\n"
    "A picture of the chart, as the window draws it:\n"
    "  --plot FILE  also draw the chart into FILE: .png, .svg or .pdf\n"
    "  --size WxH   the chart's size in pixels at 96 dpi (default 593x465)\n";

TsccurveOptions parseTsccurveOptions(const std::vector<std::string>& args)
{
    TsccurveOptions options;
    CommandLine line(kTsccurveUsage);
    // Pairs each option with the text it fills. The texts are stored as typed; main's
    // readParameters turns them into numbers with the locale's decimal separator.
    const std::pair<const char*, std::string ParameterTexts::*> parameters[] = {
        {"--ts", &ParameterTexts::Edit9},   {"--te", &ParameterTexts::Edit1},
        {"--et", &ParameterTexts::Edit4},   {"--nu", &ParameterTexts::Edit5},
        {"--beta", &ParameterTexts::Edit6}, {"--area", &ParameterTexts::Edit7},
        {"--nt", &ParameterTexts::Edit8},
    };
    for (const auto& [name, field] : parameters) {
        // Captured by value because this pointer is gone when its loop pass ends, while the
        // callback is kept for parse. What it points to, a member of options, lives until the
        // function returns.
        std::string* text = &(options.texts.*field);
        line.value({name}, [text](const std::string& value) { *text = value; });
    }
    line.value({"-o", "--output"}, [&](const std::string& value) { options.outputFile = value; });
    options.curve.addTo(line);
    // Declared outside any inner block so that it is still there for parse and for the request
    // below.
    PlotOptions plot;
    plot.addTo(line);
    line.flag({"--help", "-h"}, [&] { options.action = TsccurveOptions::Action::Help; },
              CommandLine::Stop);
    line.flag({"--version"}, [&] { options.action = TsccurveOptions::Action::Version; },
              CommandLine::Stop);
    line.parse(args);
    // With --help or --version no request is made and options.plot stays empty.
    if (options.action == TsccurveOptions::Action::Run)
        options.plot = plot.request(line);
    return options;
}

} // namespace tsc
