
/***********************************************************/
/* Defined constants for the types and values in module My-Mod */
/***********************************************************/


/* type: Zeta-Type of the module: My-Mod */
#define My_Mod_Zeta_Type 0
#define My_Mod_Zeta_Type_SEQUENCE 4
#define My_Mod_Zeta_Type_SEQUENCE_a_SEQUENCE_OF 16
#define My_Mod_Zeta_Type_SEQUENCE_a_SEQUENCE_OF_SEQUENCE_OF 22
#define My_Mod_Zeta_Type_SEQUENCE_a_SEQUENCE_OF_SEQUENCE_OF_INTEGER 28
#define My_Mod_Zeta_Type_SEQUENCE_b_BOOLEAN 38

/* type: Alpha of the module: My-Mod */
#define My_Mod_Alpha 43
#define My_Mod_Alpha_BIT_STRING 71

/* type: Choice-T of the module: My-Mod */
#define My_Mod_Choice_T 77
#define My_Mod_Choice_T_CHOICE 81
#define My_Mod_Choice_T_CHOICE_x_NULL 91

/* value: alpha of the module: My-Mod */
#define My_Mod_alpha 108

/* table: Other of the module: My-Mod */
#define My_Mod_Other 127

/***********************************************************/
/* Defined constants for the types and values in module Other */
/***********************************************************/


/* type: Ext of the module: Other */
#define Other_Ext 0
#define Other_Ext_INTEGER 4
