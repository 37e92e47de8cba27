
/***********************************************************/
/* Defined constants for the types and values in module Mgmt-Structure-1 */
/***********************************************************/


/* type: ObjectName of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_ObjectName 0
#define Mgmt_Structure_1_ObjectName_OBJECT_IDENTIFIER 4

/* type: ObjectSyntax of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_ObjectSyntax 8
#define Mgmt_Structure_1_ObjectSyntax_CHOICE 12

/* type: SimpleSyntax of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_SimpleSyntax 39
#define Mgmt_Structure_1_SimpleSyntax_CHOICE 43
#define Mgmt_Structure_1_SimpleSyntax_CHOICE_number_INTEGER 53
#define Mgmt_Structure_1_SimpleSyntax_CHOICE_string_OCTET_STRING 63
#define Mgmt_Structure_1_SimpleSyntax_CHOICE_object_OBJECT_IDENTIFIER 71
#define Mgmt_Structure_1_SimpleSyntax_CHOICE_empty_NULL 79

/* type: ApplicationSyntax of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_ApplicationSyntax 84
#define Mgmt_Structure_1_ApplicationSyntax_CHOICE 88

/* type: NetworkAddress of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_NetworkAddress 145
#define Mgmt_Structure_1_NetworkAddress_CHOICE 149

/* type: IpAddress of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_IpAddress 166
#define Mgmt_Structure_1_IpAddress_OCTET_STRING 194

/* type: Counter of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_Counter 214
#define Mgmt_Structure_1_Counter_INTEGER 242

/* type: Gauge of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_Gauge 264
#define Mgmt_Structure_1_Gauge_INTEGER 292

/* type: TimeTicks of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_TimeTicks 314
#define Mgmt_Structure_1_TimeTicks_INTEGER 342

/* type: Opaque of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_Opaque 364
#define Mgmt_Structure_1_Opaque_OCTET_STRING 392

/* value: internet of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_internet 396
#define Mgmt_Structure_1_internet_OBJECT_IDENTIFIER 404

/* value: directory of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_directory 413
#define Mgmt_Structure_1_directory_OBJECT_IDENTIFIER 421

/* value: mgmt of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_mgmt 431
#define Mgmt_Structure_1_mgmt_OBJECT_IDENTIFIER 439

/* value: experimental of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_experimental 449
#define Mgmt_Structure_1_experimental_OBJECT_IDENTIFIER 457

/* value: private of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_private 467
#define Mgmt_Structure_1_private_OBJECT_IDENTIFIER 475

/* value: enterprises of the module: Mgmt-Structure-1 */
#define Mgmt_Structure_1_enterprises 485
#define Mgmt_Structure_1_enterprises_OBJECT_IDENTIFIER 493

/***********************************************************/
/* Defined constants for the types and values in module Mgmt-Messages-1 */
/***********************************************************/


/* type: Message of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_Message 0
#define Mgmt_Messages_1_Message_SEQUENCE 4
#define Mgmt_Messages_1_Message_SEQUENCE_version_INTEGER 16
#define Mgmt_Messages_1_Message_SEQUENCE_community_OCTET_STRING 34

/* type: PDUs of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_PDUs 49
#define Mgmt_Messages_1_PDUs_CHOICE 53

/* type: GetRequest-PDU of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_GetRequest_PDU 110

/* type: GetNextRequest-PDU of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_GetNextRequest_PDU 144

/* type: GetResponse-PDU of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_GetResponse_PDU 178

/* type: SetRequest-PDU of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_SetRequest_PDU 212

/* type: PDU of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_PDU 246
#define Mgmt_Messages_1_PDU_SEQUENCE 250
#define Mgmt_Messages_1_PDU_SEQUENCE_request_id_INTEGER 262
#define Mgmt_Messages_1_PDU_SEQUENCE_error_status_INTEGER 272
#define Mgmt_Messages_1_PDU_SEQUENCE_error_index_INTEGER 330

/* type: Trap-PDU of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_Trap_PDU 347
#define Mgmt_Messages_1_Trap_PDU_SEQUENCE 375
#define Mgmt_Messages_1_Trap_PDU_SEQUENCE_enterprise_OBJECT_IDENTIFIER 387
#define Mgmt_Messages_1_Trap_PDU_SEQUENCE_generic_trap_INTEGER 407
#define Mgmt_Messages_1_Trap_PDU_SEQUENCE_specific_trap_INTEGER 473

/* type: VarBind of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_VarBind 502
#define Mgmt_Messages_1_VarBind_SEQUENCE 506

/* type: VarBindList of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_VarBindList 539
#define Mgmt_Messages_1_VarBindList_SEQUENCE_OF 543

/* value: default-community of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_default_community 555
#define Mgmt_Messages_1_default_community_OCTET_STRING 563

/* value: loopback of the module: Mgmt-Messages-1 */
#define Mgmt_Messages_1_loopback 576
