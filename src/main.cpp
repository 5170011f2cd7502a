#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include "vcl/Application.h"

int main(int argc, char* argv[]) {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
    vcl::Application->CreateForm(Form4);
    vcl::Application->CreateForm(Form5);
    vcl::Application->CreateForm(Form6);
    vcl::Application->CreateForm(Form7);
    vcl::Application->CreateForm(Form8);
    vcl::Application->Run();
    return 0;
}
