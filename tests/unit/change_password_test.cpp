// HELP_QUIT at the end of the change-password dialog, also for an opening that asked
// for no help itself: the latest help request of the run decides.
#include "module_platform.h"
#include "password/change_password.h"
#include "platform/user/dialog.h"
#include "resources/ids.h"
#include "resources/shared_strings.h"
#include "shell/globals.h"

namespace {

class ChangePasswordHelpTest : public HeadlessTest {};

TEST_F(ChangePasswordHelpTest, EndingTellsHelpToQuitWheneverTheLatestRequestSucceeded) {
  // Two openings, each cancelled with Esc; help is open from an earlier request.
  StartPlatform(false, 640, 480, "wait 100\nkey ESCAPE\nwait 100\nkey ESCAPE\n");
  SaverInstance = instance_;
  LoadSharedStrings();
  for (WORD helpShown : {0, 1}) {
    SCOPED_TRACE(helpShown);
    ASSERT_TRUE(WinHelp(0, SharedStrings.helpFile, HELP_CONTEXT, 9000));
    HWND help = platform::user::HelpWindowForTests();
    ASSERT_NE(help, 0);
    ChangePasswordState.helpShown = helpShown;
    FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(&DLGCHANGEPASSWORD), instance_);
    EXPECT_EQ(DialogBox(instance_, MAKEINTRESOURCE(IDD_CHANGEPASSWORD), 0, thunk), 0);
    FreeProcInstance(thunk);
    EXPECT_EQ(IsWindow(help) != 0, helpShown == 0);
    WinHelp(0, SharedStrings.helpFile, HELP_QUIT, 0);
  }
}

}  // namespace
