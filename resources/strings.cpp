// The module's string table. Every text is stored as code page 932 bytes; the comment
// above each Japanese entry gives the same text in readable form.
#include "resources/module_resources.h"

namespace {

// Holds the module's texts as pairs of id and CP932 bytes in one constant array, which
// DozarStrings hands out as a span. The ids are plain numbers here and must agree with the
// constants in resources/ids.h. Some texts are loaded into fixed buffers of SharedStringsRecord,
// so a longer text may need a larger buffer: entry 1002 is 19 bytes, 20 with its terminator, and
// its buffer has 22. Picture names run from 2000 to 2043 without a gap. Plain text right after a
// hex escape must not begin with a hex digit, or the escape would swallow it.
constexpr platform::StringResource kStrings[] = {
    // PWProtected
    {1000, "PWProtected"},
    // control.ini
    {1001, "control.ini"},
    // スクリーン セーバー
    {1002, "\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93 \x83\x5A\x81\x5B\x83\x6F\x81\x5B"},
    // パスワード
    {1003, "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68"},
    // 新しいパスワードと再入力した新しいパスワードが一致していません。\n\n入力し直してください。
    {1004, "\x90\x56\x82\xB5\x82\xA2\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68\x82\xC6\x8D\xC4\x93\xFC\x97\xCD\x82\xB5\x82\xBD\x90\x56\x82\xB5\x82\xA2\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68\x82\xAA\x88\xEA\x92\x76\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42\n\n\x93\xFC\x97\xCD\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42"},
    // パスワード変更
    {1005, "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68\x95\xCF\x8D\x58"},
    // 古いパスワードが正しくありませんでした。.\n\n正しいパスワードを入力してください。
    {1006, "\x8C\xC3\x82\xA2\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42.\n\n\x90\xB3\x82\xB5\x82\xA2\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42"},
    // ScreenSaver.DOZAR
    {1007, "ScreenSaver.DOZAR"},
    // ヘルプを起動するのに必要なメモリが足りません。.\n\nいくつかのWindowsアプリケーションを終了して、やり直してください。
    {1008, "\x83\x77\x83\x8B\x83\x76\x82\xF0\x8B\x4E\x93\xAE\x82\xB7\x82\xE9\x82\xCC\x82\xC9\x95\x4B\x97\x76\x82\xC8\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42.\n\n\x82\xA2\x82\xAD\x82\xC2\x82\xA9\x82\xCCWindows\x83\x41\x83\x76\x83\x8A\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xC4\x81\x41\x82\xE2\x82\xE8\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42"},
    // control.hlp
    {1009, "control.hlp"},
    {2000, "K00.bmp"},
    {2001, "K01.bmp"},
    {2002, "K02.bmp"},
    {2003, "K03.bmp"},
    {2004, "K04.bmp"},
    {2005, "K05.bmp"},
    {2006, "K06.bmp"},
    {2007, "K07.bmp"},
    {2008, "K08.bmp"},
    {2009, "K09.bmp"},
    {2010, "K10.bmp"},
    {2011, "K11.bmp"},
    {2012, "K12.bmp"},
    {2013, "K13.bmp"},
    {2014, "K14.bmp"},
    {2015, "K15.bmp"},
    {2016, "qxtitle.bmp"},
    {2017, "QX04.bmp"},
    {2018, "QX05.bmp"},
    {2019, "QX06.bmp"},
    {2020, "QX07.bmp"},
    {2021, "QX08.bmp"},
    {2022, "QX09.bmp"},
    {2023, "QX18.bmp"},
    {2024, "QX19.bmp"},
    {2025, "QX22.bmp"},
    {2026, "QX26.bmp"},
    {2027, "QX27.bmp"},
    {2028, "QX29.bmp"},
    {2029, "QX30.bmp"},
    {2030, "QX31.bmp"},
    {2031, "QX34.bmp"},
    {2032, "QX38.bmp"},
    {2033, "QX39.bmp"},
    {2034, "QX40.bmp"},
    {2035, "QX42.bmp"},
    {2036, "QX46.bmp"},
    {2037, "QX48.bmp"},
    {2038, "QX49.bmp"},
    {2039, "QX51.bmp"},
    {2040, "QX55.bmp"},
    {2041, "qx_org1.bmp"},
    {2042, "qx_org2.bmp"},
    {2043, "tztitle.bmp"},
    {3000, "BMP PATH"},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed anywhere. It views
// constant data that lives for the whole run, so callers may keep it but cannot write through it.
std::span<const platform::StringResource> DozarStrings() { return kStrings; }
