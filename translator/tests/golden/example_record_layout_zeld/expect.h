
/***********************************************************/
/* Defined constants for the types and values in module Customer-Record-Layout */
/***********************************************************/


/* type: Marker of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Marker 0
#define Customer_Record_Layout_Marker_OCTET_STRING 28

/* type: Customer-File of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Customer_File 32
#define Customer_Record_Layout_Customer_File_SEQUENCE_OF 60

/* type: Customer-Record of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Customer_Record 72
#define Customer_Record_Layout_Customer_Record_SEQUENCE 100
#define Customer_Record_Layout_Customer_Record_SEQUENCE_customer_id_INTEGER 136
#define Customer_Record_Layout_Customer_Record_SEQUENCE_branch_CharacterString 170
#define Customer_Record_Layout_Customer_Record_SEQUENCE_opened_CharacterString 214
#define Customer_Record_Layout_Customer_Record_SEQUENCE_surname_CharacterString 248
#define Customer_Record_Layout_Customer_Record_SEQUENCE_given_name_CharacterString 282
#define Customer_Record_Layout_Customer_Record_SEQUENCE_title_CharacterString 316
#define Customer_Record_Layout_Customer_Record_SEQUENCE_birth_date_CharacterString 350
#define Customer_Record_Layout_Customer_Record_SEQUENCE_gender_CharacterString 384
#define Customer_Record_Layout_Customer_Record_SEQUENCE_vip_BOOLEAN 418
#define Customer_Record_Layout_Customer_Record_SEQUENCE_phone_CharacterString 484
#define Customer_Record_Layout_Customer_Record_SEQUENCE_email_CharacterString 518
#define Customer_Record_Layout_Customer_Record_SEQUENCE_credit_limit_INTEGER 552
#define Customer_Record_Layout_Customer_Record_SEQUENCE_balance_INTEGER 586
#define Customer_Record_Layout_Customer_Record_SEQUENCE_currency_CharacterString 620
#define Customer_Record_Layout_Customer_Record_SEQUENCE_notes_OCTET_STRING 688
#define Customer_Record_Layout_Customer_Record_SEQUENCE_photo_OCTET_STRING 720
#define Customer_Record_Layout_Customer_Record_SEQUENCE_transactions_SEQUENCE_OF 752
#define Customer_Record_Layout_Customer_Record_SEQUENCE_trailer_NULL 792

/* type: Account-Status of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Account_Status 797
#define Customer_Record_Layout_Account_Status_ENUMERATED 825

/* type: Address of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Address 855
#define Customer_Record_Layout_Address_SEQUENCE 859
#define Customer_Record_Layout_Address_SEQUENCE_street_CharacterString 895
#define Customer_Record_Layout_Address_SEQUENCE_house_number_INTEGER 929
#define Customer_Record_Layout_Address_SEQUENCE_postcode_CharacterString 963
#define Customer_Record_Layout_Address_SEQUENCE_city_CharacterString 997
#define Customer_Record_Layout_Address_SEQUENCE_country_CharacterString 1031
#define Customer_Record_Layout_Address_SEQUENCE_region_CharacterString 1065

/* type: Payment of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Payment 1072
#define Customer_Record_Layout_Payment_SEQUENCE 1076
#define Customer_Record_Layout_Payment_SEQUENCE_paid_on_CharacterString 1112
#define Customer_Record_Layout_Payment_SEQUENCE_amount_INTEGER 1146

/* type: Payment-Method of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Payment_Method 1163
#define Customer_Record_Layout_Payment_Method_ENUMERATED 1191

/* type: Transaction of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Transaction 1221
#define Customer_Record_Layout_Transaction_SEQUENCE 1249
#define Customer_Record_Layout_Transaction_SEQUENCE_posted_CharacterString 1285
#define Customer_Record_Layout_Transaction_SEQUENCE_amount_INTEGER 1329
#define Customer_Record_Layout_Transaction_SEQUENCE_reference_CharacterString 1363
#define Customer_Record_Layout_Transaction_SEQUENCE_counterparty_CharacterString 1397

/* type: Transaction-Kind of the module: Customer-Record-Layout */
#define Customer_Record_Layout_Transaction_Kind 1404
#define Customer_Record_Layout_Transaction_Kind_ENUMERATED 1432

/* value: record-marker of the module: Customer-Record-Layout */
#define Customer_Record_Layout_record_marker 1462

/* value: trailer-marker of the module: Customer-Record-Layout */
#define Customer_Record_Layout_trailer_marker 1480

/* value: payment-marker of the module: Customer-Record-Layout */
#define Customer_Record_Layout_payment_marker 1498
