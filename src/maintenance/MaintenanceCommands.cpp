// Placeholder; replaced by the maintenance commands.
#include "maintenance/MaintenanceCommands.h"

void MaintenanceCommands::Zerarestoquemdio1Click() {}
void MaintenanceCommands::Zerarestoque1Click() {}
void MaintenanceCommands::DRAVZerarestoque1Click() {}
void MaintenanceCommands::Restrutura1Click() {}
